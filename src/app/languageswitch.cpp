#include "app/languageswitch.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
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

LanguageSwitch::LanguageSwitch(QAction *chinese, QAction *english, QObject *parent) : QObject(parent)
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
    retranslateNow();
}

void LanguageSwitch::useEnglish()
{
    installQtCatalogue(false);
    QCoreApplication::installTranslator(&translator());
    retranslateNow();
}

void LanguageSwitch::retranslateNow()
{
    // The application posts LanguageChange to its windows; delivered here, the
    // menu command is done when it returns. Only that event runs: no input.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
