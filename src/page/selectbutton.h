#pragma once
// A checkable tool button with a drop-down list of sub-tools; the orange
// triangle over its bottom-right half, or a right click on it, opens the list.
#include <QPushButton>
#include <QVariant>

class QMenu;

class SelectButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SelectButton(QWidget *parent = nullptr);

    // Adds an entry and makes it the current one (the newest entry wins).
    void addAction(const QIcon &icon, const QString &text, const QVariant &value);
    QVariant currentData() const { return currentValue; }

signals:
    void selectChange(QVariant value);

public slots:
    void menuShow();
    void actionTrigged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPushButton *arrowButton;
    QMenu *menu;
    QVariant currentValue;
};
