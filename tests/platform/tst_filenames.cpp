// File names as the file system holds them: bytes that are not UTF-8 survive
// QFile::decodeName and QFile::encodeName, and UTF-8 reads as text.
#include "platform/filenames.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

class TestFileNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(useByteExactFileNames()); }

    void namesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");  // empty: not UTF-8, only the bytes matter
        QTest::newRow("ASCII") << QByteArray("pcb_001.jpg") << "pcb_001.jpg";
        QTest::newRow("Chinese") << QByteArray("\xe5\x9b\xbe.png") << QString::fromUtf8("图.png");
        QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x94\xac.png") << QString::fromUtf8("🔬.png");
        QTest::newRow("Latin-1 byte") << QByteArray("o\xff.png") << QString();
        QTest::newRow("lone continuation") << QByteArray("a\x80z") << QString();
        QTest::newRow("cut-off sequence") << QByteArray("a\xe5\x9b") << QString();
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString();
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80") << QString();
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QString();
    }
    void namesRoundTrip()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        const QString decoded = QFile::decodeName(name);
        QCOMPARE(QFile::encodeName(decoded), name);
        if (!text.isEmpty())
            QCOMPARE(decoded, text);
        else
            QVERIFY(!decoded.contains(QChar(QChar::ReplacementCharacter)));
    }

    // Streams decode in pieces: a sequence split between two of them is one character.
    void splitSequenceIsOneCharacter()
    {
        std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForLocale()->makeDecoder());
        QString text = decoder->toUnicode("a\xe5", 2);
        text += decoder->toUnicode("\x9b\xbe\xff", 3);
        QCOMPARE(text.left(2), QString::fromUtf8("a图"));
        QCOMPARE(QFile::encodeName(text), QByteArray("a\xe5\x9b\xbe\xff"));
    }

    // A file whose name is not UTF-8 is found, opened and listed under its own bytes.
    void fileWithSuchANameOpens()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QFile::decodeName("shot\xfe\xff.jpg");
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        QVERIFY(QFile::exists(dir.filePath(name)));
    }
};

ZORVAT_TEST(TestFileNames)
#include "tst_filenames.moc"
