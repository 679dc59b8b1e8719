// fixed_dialog: a modal window that only its buttons close: no close box, no minimise or
// maximise button, the window frame does nothing. A button calls answer(). Esc presses the
// window's cancelling button (set_cancel_button), so the keyboard answers as that button
// would; a window without one ignores Esc.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

class fixed_dialog : public QDialog {
    Q_OBJECT
public:
    explicit fixed_dialog(QWidget* parent = nullptr);

    // Closes the window with result `code`.
    void answer(int code);
    // The button that Esc presses.
    void set_cancel_button(QAbstractButton* b) { cancel_ = b; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

public slots:
    void reject() override {}

private:
    bool answered_ = false;
    QPointer<QAbstractButton> cancel_;
};
