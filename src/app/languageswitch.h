#pragma once
// The language menu: Chinese (the form texts as written) or English (the
// program's catalogue). Qt's own texts (standard buttons, file dialogs) follow
// in Chinese. Every window starts in Chinese.
#include <QObject>

class QAction;
class QTabWidget;

class LanguageSwitch : public QObject
{
    Q_OBJECT
public:
    // `tabs` hold the pages, retranslated after switched().
    LanguageSwitch(QAction *chinese, QAction *english, QTabWidget *tabs, QObject *parent = nullptr);

    void useChinese();
    void useEnglish();

signals:
    // The catalogues are in place: the window's widgets retranslate.
    void switched();

private:
    void retranslateTabs();

    QTabWidget *tabs;
};
