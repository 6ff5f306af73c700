// The translations loaded at start: a translation file for the locale in the
// user's data folder changes the texts the logic shows, and a locale without
// one is silent and changes nothing. The file is written here in the compiled
// form Qt reads, with the one message it needs.

#include "files/FileTexts.h"
#include "files/ProgramTranslations.h"
#include "link/LinkTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTranslator>
#include <QtTest>

using namespace seq;

namespace {

struct Message {
    QByteArray context;
    QByteArray source;
    QString translation;
};

// The hash Qt files a message under: of its source text and comment (none).
quint32 messageHash(const QByteArray &source)
{
    quint32 h = 0;
    for (const char c : source) {
        h = (h << 4) + uchar(c);
        const quint32 g = h & 0xf0000000;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h != 0 ? h : 1;
}

void put32(QByteArray &to, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    to.append(reinterpret_cast<const char *>(&big), 4);
}

void putBlock(QByteArray &to, char tag, const QByteArray &data)
{
    to.append(tag);
    put32(to, quint32(data.size()));
    to.append(data);
}

// A compiled translation file holding `messages`: the magic number, the
// table of hashes (sorted) and the messages.
QByteArray compiledTranslations(QList<Message> messages)
{
    std::sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) {
        return messageHash(a.source) < messageHash(b.source);
    });
    QByteArray hashes;
    QByteArray records;
    for (const Message &m : messages) {
        put32(hashes, messageHash(m.source));
        put32(hashes, quint32(records.size()));
        QByteArray utf16(m.translation.size() * 2, Qt::Uninitialized);
        qToBigEndian<char16_t>(m.translation.utf16(), m.translation.size(), utf16.data());
        putBlock(records, 3, utf16);     // the translation
        putBlock(records, 6, m.source);  // the source text
        putBlock(records, 7, m.context); // the context
        records.append(char(1));         // the end of the message
    }
    static const uchar magic[16] = {0x3c, 0xb8, 0x64, 0x18, 0xca, 0xef, 0x9c, 0x95,
                                    0xcd, 0x21, 0x1c, 0xbf, 0x60, 0xa1, 0xbd, 0xdd};
    QByteArray file(reinterpret_cast<const char *>(magic), sizeof magic);
    putBlock(file, 0x42, hashes);
    putBlock(file, 0x69, records);
    return file;
}

} // namespace

class TestProgramTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(data_.isValid());
        // The user's data folder is this one alone; the system's hold none of
        // the program's translations.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        qputenv("XDG_DATA_DIRS", data_.filePath(QStringLiteral("none")).toUtf8());
        const QString folder = data_.filePath(QStringLiteral("servo-sequencer/translations"));
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath(QStringLiteral("servo-sequencer_fr.qm")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(compiledTranslations(
            {{"FileTexts", "Data Saved!", QStringLiteral("Donn\u00E9es enregistr\u00E9es !")},
             {"LinkTexts", "No Connection Available!",
              QStringLiteral("Aucune connexion disponible !")}}));
    }

    void cleanup()
    {
        for (QTranslator *translator :
             QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    void theUsersFolderComesFirst()
    {
        const QStringList folders = translationFolders();
        QVERIFY(!folders.isEmpty());
        QCOMPARE(folders.first(), data_.filePath(QStringLiteral("servo-sequencer/translations")));
    }

    void textsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("noConnection");

        // The file is found for the language with any country; texts it does
        // not translate stay as written.
        QTest::newRow("fr_FR") << "fr_FR" << true
                               << QStringLiteral("Donn\u00E9es enregistr\u00E9es !")
                               << QStringLiteral("Aucune connexion disponible !");
        QTest::newRow("fr_CA") << "fr_CA" << true
                               << QStringLiteral("Donn\u00E9es enregistr\u00E9es !")
                               << QStringLiteral("Aucune connexion disponible !");
        QTest::newRow("no file for de_DE") << "de_DE" << false << "Data Saved!"
                                           << "No Connection Available!";
    }

    void textsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(bool, loaded);
        QFETCH(QString, saved);
        QFETCH(QString, noConnection);

        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const InstalledTranslations installed =
            installTranslations(*QCoreApplication::instance(), QLocale(locale));
        // Qt's own translations may be installed on the machine or not.
        QCOMPARE(installed.program, loaded);
        QCOMPARE(filetext::dataSaved(), saved);
        QCOMPARE(linktext::noConnection(), noConnection);
        // A text with no translation in the file keeps its characters.
        QCOMPARE(filetext::dataLoaded(), QStringLiteral("Data Loaded!"));
    }

private:
    QTemporaryDir data_;
};

QTEST_GUILESS_MAIN(TestProgramTranslations)
#include "tst_programtranslations.moc"
