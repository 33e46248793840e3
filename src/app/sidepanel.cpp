/*
 * Switches the side panel stack between its three panels and shows or hides it as a whole. A
 * panel's button always leaves the stack visible, while the hide button flips it and makes every
 * page lay itself out again.
 */
#include "app/sidepanel.h"

#include "app/camerapanelflow.h"
#include "page/pagetabs.h"
#include "page/showwidget.h"

#include <QAbstractButton>
#include <QStackedWidget>

SidePanel::SidePanel(QStackedWidget *thePanels, const Buttons &buttons, CameraPanelFlow *panelFlow, PageTabs *thePages,
                     QObject *parent)
    : QObject(parent), panels(thePanels), pages(thePages)
{
    panels->setCurrentIndex(0);
    panels->hide();
    connect(buttons.devices, &QAbstractButton::clicked, this, [this] { show(0); });
    connect(buttons.camera, &QAbstractButton::clicked, this, [this, panelFlow] {
        show(1);
        panelFlow->showCameraValues();
    });
    // The panel keeps the range it had (or the remembered one): opening it moves nothing.
    connect(buttons.series, &QAbstractButton::clicked, this, [this] { show(2); });
    connect(buttons.hide, &QAbstractButton::clicked, this, &SidePanel::toggle);
}

void SidePanel::show(int index)
{
    panels->setCurrentIndex(index);
    panels->show();
}

void SidePanel::toggle()
{
    // isHidden() reads the stack's own flag; isVisible() would also be false while the window is
    // not shown yet.
    panels->setVisible(panels->isHidden());
    for (ShowWidget *page : pages->pages())
        page->relayout();
}
