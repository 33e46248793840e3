/*
 * Collects the texts of the main window and of several dialogs in both interface languages, and
 * checks that neither language shows words of the other beyond the listed exceptions. shownTexts()
 * labels each text with its object's name, textOf() strips that label again, and withHan() and
 * withEnglishWords() return the labelled offenders, so a failed comparison names the widget at
 * fault. allTexts() runs once per language switch and builds its dialogs anew, in a fixed order,
 * so that whole lists can be compared. A second test looks up messages put together in code, which
 * the widget walk would not meet. Both tests switch through the menu actions and end by choosing
 * Chinese again, because the translation applies to the whole application.
 */
#include "app/zorvatplatform.h"
#include "common/types.h"
#include "calibration/calibrationwidget.h"
#include "measure/crossdialog.h"
#include "measure/drawchangedialog.h"
#include "measure/mainscene.h"
#include "page/pushbutton.h"
#include "page/showwidget.h"
#include "settings/drawsettingdialog.h"
#include "testregistry.h"
#include "windowfixture.h"
#include "workdir.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

namespace {
// Texts the program shows in Chinese in both languages.
const QStringList chineseFixed = {"断开连接", "连接成功", "显示图片", "删除", "删除所有", "中文", "离线"};
// Words the Chinese interface may show: unit codes, the calibration menu's shape
// names, the language action, names of formats and devices, untitled tabs, and
// the device list's button that is never shown, and key names in tool tips.
const QStringList englishAllowed = {"mm",     "um",      "mil",    "pix",   "pixel", "ms",    "line",
                                    "circle", "English", "Keltra", "MJPG",  "HZ",    "video", "Tab",
                                    "flush",  "Ctrl",    "Esc",    "Shift", "AVI",   "MP"};

// Every text a user can read on the widget tree: texts, titles, items, tool tips
// and status tips of widgets and actions, labelled by object name.
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    auto add = [&texts](const QObject *o, const QString &what, const QString &text) {
        // Unset texts are dropped, so the two languages give lists of equal length only if the
        // same texts are filled in both.
        if (!text.isEmpty())
            texts << o->objectName() + "." + what + ": " + text;
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren() does not return the root itself, and its tool tip and status tip count too.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        // Qt gives its internal helper widgets names that begin with qt_. Only the widget itself
        // is skipped: the list is flat, so its children are still visited.
        if (w->objectName().startsWith("qt_"))
            continue;
        add(w, "tip", w->toolTip());
        add(w, "status", w->statusTip());
        // The casts are separate ifs and not a chain: a widget that matches two of them adds an
        // entry for each.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(w, "text", b->text());
        if (auto *p = qobject_cast<PushButton *>(w))
            add(w, "caption", p->text());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(w, "text", l->text());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(w, "placeholder", e->placeholderText());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add(w, "title", g->title());
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                add(w, "item", c->itemText(i));
        if (auto *m = qobject_cast<QMenu *>(w))
            add(w, "title", m->title());
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(w, "tab", t->tabText(i));
        // Covers child windows; the root's own title is left out of the check.
        if (w->isWindow() && w != root)
            add(w, "window", w->windowTitle());
    }
    // Actions are not widgets, so the walk above misses them. An action without a tool tip of its
    // own returns its text there, so the same wording may appear twice.
    for (QAction *a : root->findChildren<QAction *>()) {
        add(a, "action", a->text());
        add(a, "tip", a->toolTip());
    }
    return texts;
}

// The text after the "name.what: " label.
QString textOf(const QString &entry)
{
    // Cuts at the first ": " so a text with its own colon survives: "a.tip: b: c" gives "b: c".
    return entry.mid(entry.indexOf(": ") + 2);
}

// An exception must equal the whole text: a longer sentence that merely contains a fixed word is
// still reported.
QStringList withHan(const QStringList &texts)
{
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    QStringList found;
    for (const QString &t : texts)
        if (han.match(textOf(t)).hasMatch() && !chineseFixed.contains(textOf(t)))
            found << t;
    return found;
}

QStringList withEnglishWords(const QStringList &texts)
{
    // Single letters pass and digits are ignored: "Ctrl+S" yields just "Ctrl". Each run is
    // compared whole and with its case, so "HZ" is allowed but "Hz" is not.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList found;
    for (const QString &t : texts) {
        auto it = word.globalMatch(textOf(t));
        while (it.hasNext()) {
            const QString w = it.next().captured();
            if (!englishAllowed.contains(w)) {
                found << t;
                // One foreign word is enough; without the break a text with two would be listed
                // twice.
                break;
            }
        }
    }
    return found;
}

// The window with a still page and the side panels, and the dialogs it opens.
QStringList allTexts(QWidget *window, ShowWidget *page)
{
    // The dialogs are built after the language was switched, so they show what a user would get on
    // opening them now.
    QStringList texts = shownTexts(window);
    DrawSettingDialog settings;
    texts << shownTexts(&settings);
    CrossDialog cross(page->measureScene()->crossGrid());
    texts << shownTexts(&cross);
    CalibrationWidget calibration(100, {});
    texts << shownTexts(&calibration);
    DrawChangeDialog item(nullptr, DrawChangeDialog::MeasurementItem);
    texts << shownTexts(&item);
    return texts;
}
}  // namespace

class TestLanguages : public QObject
{
    Q_OBJECT
    WorkDir work;

private slots:
    void initTestCase() { registerCommonTypes(); }

    void everyTextFollowsTheLanguage()
    {
        TestWindow w;
        w.resize(1400, 800);
        w.show();
        auto *page = new ShowWidget(nullptr, false, tabs(&w));
        w.pageTabs()->add(page, QString());
        QPixmap picture(400, 300);
        picture.fill(Qt::gray);
        page->setPixmap(picture);
        w.refreshState();

        const QStringList chinese = allTexts(&w, page);
        // An empty list would pass the check below; the lower bound proves that texts were really
        // collected.
        QVERIFY(chinese.size() > 150);
        QCOMPARE(withEnglishWords(chinese).join("\n"), QString());

        child<QAction>(&w, "actionenglish")->trigger();
        const QStringList english = allTexts(&w, page);
        // A text that is filled in one language and empty in the other shows up here.
        QCOMPARE(english.size(), chinese.size());
        QCOMPARE(withHan(english).join("\n"), QString());

        child<QAction>(&w, "actionchinese")->trigger();
        // Compared entry by entry: a text that stays English after the switch back fails, and so
        // does one that changes its place.
        QCOMPARE(allTexts(&w, page), chinese);
    }

    void codeTextsHaveEnglish()
    {
        // Texts built in code that switch: each has an English entry.
        TestWindow w;
        child<QAction>(&w, "actionenglish")->trigger();
        const struct {
            const char *context, *source;
        } texts[] = {
            {"PageFiles", "已保存：%1"},
            {"PageFiles", "已导出：%1"},
            {"CalibrationFlow", "已保存标定：%1"},
            {"PageFiles", "保存失败：%1\n%2"},
            {"PageFiles", "导出失败：%1\n%2"},
            {"PageFiles", "无法打开图片：%1\n%2"},
            {"LiveConnection", "相机没有画面"},
            {"PageFiles", "合成图片"},
            {"PageFiles", "可编辑测量"},
            {"PageFiles", "提醒"},
            {"FileStack", "请至少选择两张图片"},
            {"PictureIo", "不是 BMP、JPEG 或 PNG 图片"},
            {"SafeFile", "不是普通文件"},
            {"CalibrationStore", "最多保存 %1 个标定"},
            {"CalibrationWidget", "长度应在0.001到100000之间"},
            {"DeviceWidget", "找到视频设备，但无权打开：请将当前用户加入 video 组后重新登录"},
            {"HandFocusSeries", "已合成 %1 帧，跳过 %2 帧，用时 %3 秒"},
            {"HandFocusSeries", "无新细节，合成已自动停止"},
            {"RecordFlow", "录像 %1  %2"},
            {"RecordFlow", "录像已停止：%1"},
            {"VideoRecorder", "磁盘空间不足"},
            {"VideoRecorder", "相机已断开"},
        };
        static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
        for (const auto &t : texts) {
            const QString english = QCoreApplication::translate(t.context, t.source);
            // translate() returns the source unchanged when it finds no entry, so a missing
            // translation still holds Chinese characters and fails here.
            QVERIFY2(!han.match(english).hasMatch(), t.source);
        }
        child<QAction>(&w, "actionchinese")->trigger();
        // The source texts are themselves Chinese, so with the English translation gone the lookup
        // gives back its key.
        QCOMPARE(QCoreApplication::translate("PageFiles", "已保存：%1"), QString("已保存：%1"));
    }
};
ZORVAT_TEST(TestLanguages)
#include "tst_languages.moc"
