#pragma once
// The language menu: Chinese (the form texts as written) or English (the
// program's catalogue). Qt's own texts (standard buttons, file dialogs) follow
// in Chinese. Every window starts in Chinese.
#include <QObject>

class QAction;

class LanguageSwitch : public QObject
{
    Q_OBJECT
public:
    LanguageSwitch(QAction *chinese, QAction *english, QObject *parent = nullptr);

    void useChinese();
    void useEnglish();

private:
    // The widgets retranslate on the LanguageChange the catalogues sent.
    void retranslateNow();
};
