// Every text of the dialogs goes through tr(): with a translator installed
// for a made-up language that marks each text it is asked for, every caption,
// title, tooltip and accessible name a dialog shows comes back marked, and so
// do the messages and undo captions the logic makes. With no translator the
// same texts keep their exact characters.

#include "controllers/ConfigDialogLogic.h"
#include "controllers/TimelineController.h"
#include "data/Declaration.h"
#include "data/SequenceData.h"
#include "files/FileTexts.h"
#include "flash/FlashTexts.h"
#include "link/LinkTexts.h"
#include "ui/DetectBeatsDialog.h"
#include "ui/DialogConfig.h"
#include "ui/DialogInterp.h"
#include "ui/DialogSimplify.h"
#include "ui/DialogTestSequence.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace seq;

namespace {

const QString kOpen = QStringLiteral("\u00AB");
const QString kClose = QStringLiteral("\u00BB");

// The made-up language: every text, of any context, between guillemets.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char *, const char *source, const char *, int) const override
    {
        if (!source || !*source)
            return {};
        return kOpen + QString::fromUtf8(source) + kClose;
    }
    bool isEmpty() const override { return false; }
};

class QuietHost : public ConfigDialogHost {
public:
    void setEditingEnabled(bool) override {}
    void setChannelCaption(int, const QString &) override {}
    int sliderValue(int) const override { return 128; }
    void setSliderValue(int, int) override {}
    void setSliderAxisMaximum(int, int) override {}
    void setSliderAxisMinimum(int, int) override {}
    void ConfigRefresh() override {}
};

bool hasLetter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The texts of `window` and of everything in it that the user reads or a
// screen reader speaks, each named by where it is.
QList<QPair<QString, QString>> shownTexts(QWidget &window)
{
    QList<QPair<QString, QString>> texts{{QStringLiteral("window title"), window.windowTitle()}};
    QList<QWidget *> widgets = window.findChildren<QWidget *>();
    widgets.prepend(&window);
    for (QWidget *w : widgets) {
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        texts << qMakePair(name + QStringLiteral(" tooltip"), w->toolTip())
              << qMakePair(name + QStringLiteral(" accessible name"), w->accessibleName())
              << qMakePair(name + QStringLiteral(" accessible description"),
                           w->accessibleDescription());
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << qMakePair(name + QStringLiteral(" text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << qMakePair(name + QStringLiteral(" text"), button->text());
        if (auto *box = qobject_cast<QGroupBox *>(w))
            texts << qMakePair(name + QStringLiteral(" title"), box->title());
    }
    for (QAction *action : window.findChildren<QAction *>())
        texts << qMakePair(action->objectName() + QStringLiteral(" action"), action->text())
              << qMakePair(action->objectName() + QStringLiteral(" action tooltip"),
                           action->toolTip());
    return texts;
}

using MakeDialog = std::function<std::unique_ptr<QWidget>()>;
using MakeText = std::function<QString()>;

} // namespace

Q_DECLARE_METATYPE(MakeDialog)
Q_DECLARE_METATYPE(MakeText)

class TestTranslatedTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The channels' labels are the user's own, shown as they are: digits
        // here, so that no text of the user is taken for one of the program.
        for (int c = 0; c < kChannels; ++c)
            config_.ChannelLabel[c] = QString::number(c);
    }

    void cleanup() { QCoreApplication::removeTranslator(&marking_); }

    void dialogsShowOnlyTranslatedTexts_data()
    {
        QTest::addColumn<MakeDialog>("make");
        QTest::addColumn<QString>("title"); // as written, with no translator

        QTest::newRow("configuration") << MakeDialog([this] {
            return std::make_unique<DialogConfig>(config_, host_, noWorkChanges(), nullptr);
        }) << "Configuration Window";
        QTest::newRow("interpolation")
            << MakeDialog([] { return std::make_unique<DialogInterp>(); }) << "Interpolation";
        QTest::newRow("simplify") << MakeDialog([this] {
            return std::make_unique<DialogSimplify>(
                8, [](double) { return 4; }, settings_);
        }) << "Simplify Steps";
        QTest::newRow("detect beats")
            << MakeDialog([] { return std::make_unique<DetectBeatsDialog>(50); }) << "Detect Beats";
    }

    // Every text with a letter in it is marked; none was set around tr().
    void dialogsShowOnlyTranslatedTexts()
    {
        QFETCH(MakeDialog, make);
        QFETCH(QString, title);

        QCOMPARE(make()->windowTitle(), title);

        QVERIFY(QCoreApplication::installTranslator(&marking_));
        const std::unique_ptr<QWidget> dialog = make();
        QCOMPARE(dialog->windowTitle(), kOpen + title + kClose);
        int marked = 0;
        for (const auto &[where, text] : shownTexts(*dialog)) {
            if (!hasLetter(text))
                continue;
            QVERIFY2(text.contains(kOpen), qPrintable(where + QStringLiteral(": ") + text));
            ++marked;
        }
        QVERIFY(marked >= 3);
    }

    // The emulation dialog's buttons keep their blanks: one before "n°" for
    // sequences 0 and 10, two for the others.
    void sequenceCaptionsKeepTheirBlanks()
    {
        QCOMPARE(DialogTestSequence::sequenceCaption(0), QStringLiteral("Sequence n\u00B0 0"));
        QCOMPARE(DialogTestSequence::sequenceCaption(3), QStringLiteral("Sequence  n\u00B0 3"));
        QVERIFY(QCoreApplication::installTranslator(&marking_));
        QCOMPARE(DialogTestSequence::sequenceCaption(10),
                 kOpen + QStringLiteral("Sequence n\u00B0 10") + kClose);
    }

    void logicTextsAreTranslated_data()
    {
        QTest::addColumn<MakeText>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("translated");

        using Text = MakeText;
        const FileOutcome saved(FileOutcome::Kind::Saved, FileOutcome::Subject::Data);
        const FileOutcome formatError(FileOutcome::Kind::FormatError,
                                      FileOutcome::Subject::Configuration);
        QTest::newRow("file message")
            << Text([saved] { return filetext::message(saved); }) << "Data Saved!"
            << "\u00ABData Saved!\u00BB";
        QTest::newRow("message built of two")
            << Text([formatError] { return filetext::message(formatError); })
            << "Format Error! Configuration Not Loaded!"
            << "\u00ABFormat Error! \u00AB\u00ABConfiguration\u00BB Not Loaded!\u00BB\u00BB";
        QTest::newRow("link message")
            << Text([] { return linktext::noConnection(); }) << "No Connection Available!"
            << "\u00ABNo Connection Available!\u00BB";
        QTest::newRow("flash message")
            << Text([] { return flashtext::programmed(); }) << "Data Flash Programmed!"
            << "\u00ABData Flash Programmed!\u00BB";
        QTest::newRow("caption with a number") << Text([] { return bytesText(70); }) << "70 bytes"
                                               << "\u00AB70 bytes\u00BB";
        QTest::newRow("step caption") << Text([] { return stepLabelText(3); }) << "Step N\u00B0 3"
                                      << "\u00ABStep N\u00B0 3\u00BB";
        QTest::newRow("undo caption of a drag") << Text([] {
            return TimelineController::dragCaption(TimelineController::DragKind::Duration);
        }) << "Change Duration"
                                                << "\u00ABChange Duration\u00BB";
        QTest::newRow("undo caption of the grid fit")
            << Text([] { return TimelineController::fitCaption(); })
            << "Fit to the Board's 20-ms Grid"
            << "\u00ABFit to the Board's 20-ms Grid\u00BB";
    }

    void logicTextsAreTranslated()
    {
        QFETCH(MakeText, text);
        QFETCH(QString, written);
        QFETCH(QString, translated);

        QCOMPARE(text(), written);
        QVERIFY(QCoreApplication::installTranslator(&marking_));
        QCOMPARE(text(), translated);
    }

private:
    MarkingTranslator marking_;
    Configuration config_;
    QuietHost host_;
    // Where the dialogs keep what they remember, for this test only.
    QTemporaryDir scratch_;
    QSettings settings_{scratch_.filePath(QStringLiteral("servo-sequencer.conf")),
                        QSettings::IniFormat};
};

QTEST_MAIN(TestTranslatedTexts)
#include "tst_translatedtexts.moc"
