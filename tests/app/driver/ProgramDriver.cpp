// Drives the real program from inside, as a user at the keyboard would, for
// the tests that run it as a process: a Qt generic plugin that the program
// loads at its start when told to (QT_PLUGIN_PATH names this folder's build
// output, QT_QPA_GENERIC_PLUGINS=servo-driver). Nothing of it is in the
// program itself.
//
// SERVO_DRIVER_SCRIPT holds the gestures, separated by ';', done in order;
// each waits until what it needs is on the screen:
//     click NAME      clicks the button of that object name in the main window
//     trigger NAME    triggers the menu action of that object name
//     wait-file GLOB  waits until a file matching GLOB exists
//     answer TEXT     presses the button TEXT of the message box shown
//     save PATH       chooses PATH in the file dialog shown
// Each gesture is logged to standard error ("driver: ..."); one that cannot
// be done within 60 s ends the program with status 3.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class Driver : public QObject {
public:
    explicit Driver(QStringList steps)
        : steps_(std::move(steps))
    {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start();
        deadline_ = QDeadlineTimer(60000);
    }

private:
    static QWidget *mainWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Form1") && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Runs `gesture` from the event loop, so that a modal dialog it opens
    // does not stop this driver's timer.
    template <typename F> void later(F gesture)
    {
        QMetaObject::invokeMethod(this, gesture, Qt::QueuedConnection);
    }

    bool tryStep(const QString &verb, const QString &argument)
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (verb == QLatin1String("click") || verb == QLatin1String("trigger")) {
            QWidget *window = mainWindow();
            if (!window || modal)
                return false;
            if (verb == QLatin1String("click")) {
                auto *button = window->findChild<QAbstractButton *>(argument);
                if (!button || !button->isEnabled())
                    return false;
                later([button] { button->click(); });
            } else {
                auto *action = window->findChild<QAction *>(argument);
                if (!action || !action->isEnabled())
                    return false;
                later([action] { action->trigger(); });
            }
            return true;
        }
        if (verb == QLatin1String("wait-file")) {
            const QFileInfo info(argument);
            return !info.dir().entryList({info.fileName()}, QDir::Files).isEmpty();
        }
        if (verb == QLatin1String("answer")) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return false;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == argument) {
                    std::fprintf(stderr, "driver: the box says %s\n", qPrintable(box->text()));
                    later([button] { button->click(); });
                    return true;
                }
            }
            return false;
        }
        if (verb == QLatin1String("save")) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return false;
            later([dialog, argument] {
                // Typed, as a user types it: the dialog's own choice gives way.
                const QFileInfo chosen(argument);
                dialog->setDirectory(chosen.absolutePath());
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(chosen.fileName());
                else
                    dialog->selectFile(argument);
                std::fprintf(stderr, "driver: the dialog chose %s\n",
                             qPrintable(dialog->selectedFiles().join(QLatin1Char(' '))));
                static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept reads the choice
            });
            return true;
        }
        std::fprintf(stderr, "driver: unknown gesture %s\n", qPrintable(verb));
        std::exit(3);
    }

    void step()
    {
        if (steps_.isEmpty()) {
            timer_.stop();
            return;
        }
        const QString gesture = steps_.constFirst().trimmed();
        const qsizetype space = gesture.indexOf(QLatin1Char(' '));
        const QString verb = gesture.left(space);
        const QString argument = space < 0 ? QString() : gesture.mid(space + 1);
        if (tryStep(verb, argument)) {
            std::fprintf(stderr, "driver: %s\n", qPrintable(gesture));
            steps_.removeFirst();
            deadline_ = QDeadlineTimer(60000);
        } else if (deadline_.hasExpired()) {
            std::fprintf(stderr, "driver: could not %s\n", qPrintable(gesture));
            std::exit(3);
        }
    }

    QStringList steps_;
    QTimer timer_;
    QDeadlineTimer deadline_;
};

} // namespace

class ProgramDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    QObject *create(const QString &name, const QString &spec) override
    {
        Q_UNUSED(spec);
        if (name.compare(QLatin1String("servo-driver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Driver(qEnvironmentVariable("SERVO_DRIVER_SCRIPT").split(QLatin1Char(';')));
    }
};

#include "ProgramDriver.moc"
