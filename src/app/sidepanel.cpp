#include "app/sidepanel.h"

#include "app/camerapanelflow.h"
#include "camera/mycamera.h"
#include "page/showwidget.h"
#include "ui_zorvatplatform.h"

SidePanel::SidePanel(Ui::ZorvatPlatformClass *theUi, CameraPanelFlow *thePanelFlow, MyCamera *theCamera,
                     QObject *parent)
    : QObject(parent), ui(theUi), panelFlow(thePanelFlow), camera(theCamera)
{
    theUi->stackedWidget->setCurrentIndex(0);
    theUi->stackedWidget->hide();
    connect(theUi->deviceManager, &QAbstractButton::clicked, this, [this] { show(0); });
    connect(theUi->configManager, &QAbstractButton::clicked, this, [this] {
        show(1);
        this->panelFlow->showCameraValues();
    });
    // The panel keeps the range it had (or the remembered one): opening it moves nothing.
    connect(theUi->compose, &QAbstractButton::clicked, this, [this] { show(2); });
    connect(theUi->leftHide, &QAbstractButton::clicked, this, &SidePanel::toggle);
}

void SidePanel::show(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
    ui->stackedWidget->show();
}

void SidePanel::toggle()
{
    ui->stackedWidget->setVisible(ui->stackedWidget->isHidden());
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        if (auto *page = qobject_cast<ShowWidget *>(ui->tabWidget->widget(i)))
            page->relayout();
}
