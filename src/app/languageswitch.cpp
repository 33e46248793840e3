#include "app/languageswitch.h"

#include "page/showwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTranslator>

namespace {
// One catalogue for the process, installed and removed to switch language.
QTranslator &translator()
{
    static QTranslator instance;
    return instance;
}

// Qt's own texts (standard buttons, file dialogs) in Chinese while the interface is.
QTranslator &qtCatalogue()
{
    static QTranslator instance;
    return instance;
}

void installQtCatalogue(bool chinese)
{
    QCoreApplication::removeTranslator(&qtCatalogue());
    if (!chinese)
        return;
    // Qt's source texts are English; Debian's qttranslations5-l10n has the rest.
    if (qtCatalogue().isEmpty())
        qtCatalogue().load("qtbase_zh_CN", QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    if (!qtCatalogue().isEmpty())
        QCoreApplication::installTranslator(&qtCatalogue());
}
}  // namespace

LanguageSwitch::LanguageSwitch(QAction *chinese, QAction *english, QTabWidget *theTabs, QObject *parent)
    : QObject(parent), tabs(theTabs)
{
    auto *languages = new QActionGroup(this);
    languages->setExclusive(true);
    languages->addAction(chinese);
    languages->addAction(english);
    chinese->setChecked(true);
    connect(chinese, &QAction::triggered, this, &LanguageSwitch::useChinese);
    connect(english, &QAction::triggered, this, &LanguageSwitch::useEnglish);

    translator().load(":/language_en.qm");
    // A window starts in Chinese even when an earlier one was switched to English.
    QCoreApplication::removeTranslator(&translator());
    installQtCatalogue(true);
}

void LanguageSwitch::useChinese()
{
    QCoreApplication::removeTranslator(&translator());
    installQtCatalogue(true);
    emit switched();
    retranslateTabs();
}

void LanguageSwitch::useEnglish()
{
    installQtCatalogue(false);
    QCoreApplication::installTranslator(&translator());
    emit switched();
    retranslateTabs();
}

void LanguageSwitch::retranslateTabs()
{
    for (int i = 0; i < tabs->count(); ++i)
        if (auto *page = qobject_cast<ShowWidget *>(tabs->widget(i)))
            page->retranslate();
    // Qt gives a tab's close button its tool tip only when the tab is added.
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget *button = bar->tabButton(i, side))
                button->setToolTip(QCoreApplication::translate("CloseButton", "Close Tab"));
}
