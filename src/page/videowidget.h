#pragma once
// Scroll area that holds the live picture label; the wheel is left to the page.
#include <QScrollArea>

class ShowLabel;

class VideoWidget : public QScrollArea
{
    Q_OBJECT
public:
    explicit VideoWidget(QWidget *parent = nullptr);

    ShowLabel *showLabel() const { return label; }
    // Scroll bars only where w x h does not fit, then the label gets that size.
    void setContentSize(int w, int h);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    ShowLabel *label;
};
