// fixed_dialog: a modal window that only its buttons close: no close box, no minimise or
// maximise button, Esc and the window frame do nothing. A button calls answer().
#pragma once

#include <QDialog>

class fixed_dialog : public QDialog {
    Q_OBJECT
public:
    explicit fixed_dialog(QWidget* parent = nullptr);

    // Closes the window with result `code`.
    void answer(int code);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

public slots:
    void reject() override {}

private:
    bool answered_ = false;
};
