// text_window: the shape of the framework's modeless text windows (the validation-message
// list, warnings): a base form on no house, its text in a read-only box `errorm` that grows
// with the window, and a close button `cmdclose`. The caption comes from the form's own
// "FC" row, the button's from the "BC" row "cmdclose".
#pragma once

#include "framework/forms/nelvform.h"

class QPlainTextEdit;
class QPushButton;

class text_window : public nelvform {
    Q_OBJECT
public:
    explicit text_window(const QString& name, QWidget* parent = nullptr);

    QString text() const;
    void set_text(const QString& text);   // plain text, shown from its start

    // Brings the window to the front of the main window's forms (or of the screen).
    void bring_to_front();
    // Closes the window for good; it is deleted once control returns to the event loop.
    virtual void release();

    QPlainTextEdit* errorm = nullptr;
    QPushButton* cmdclose = nullptr;

    void init() override;
};
