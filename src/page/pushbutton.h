#pragma once
// A button with its icon drawn by the button and a word-wrapped caption in
// its bottom third (the side column of the main window).
#include <QPushButton>

class QLabel;

class PushButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PushButton(QWidget *parent = nullptr);

    // Sets the caption; the button's own text stays empty so the icon stays centred.
    void setText(const QString &text);
    QString text() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *caption;
};
