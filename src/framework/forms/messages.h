// The one way a form asks the user something or tells him something.
//
//   ask(n, "msgbox01")    a two-button question whose texts the form's text table holds
//   ask3(n, "msg3box1")   a three-button question; the answer is 1, 2 or 3
//   tell(n, "msgbox25")   a one-button notice (caption and message of the same kind of row)
//   tell(n, outcome, w)   what an engine's failed step returns (framework/outcome.h)
//
// A question's texts live in one "FC" row named after the box: `label` the caption,
// `errorm` the message, `header` the button texts and the default-button code; a missing
// row gives "***" everywhere and the caller's fallback code. The texts can also be built in
// code (a question whose message is made up) and handed to the same calls.
//
// In the unattended program no window opens and nothing waits: a question takes its default
// button, and question, answer and notice are written to the run log. Tests and programs
// that drive forms may set a responder that answers in the user's place.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"

class QWidget;
namespace framework {
class outcome;
}

namespace forms {

enum class notice_icon { none, information, warning, critical, question };

struct question {
    QString source;                       // the asking form, for the run log
    QString row;                          // the text-table row, when it came from one
    QString caption = QStringLiteral("***");
    QString message = QStringLiteral("***");
    QStringList buttons;                  // two or three texts; none for a notice
    QString code = QStringLiteral("1");   // "2": the second button is the default
    notice_icon icon = notice_icon::question;

    // 1 or 2: the button that holds the focus when the box opens (never the third).
    int default_button() const { return code == QLatin1String("2") ? 2 : 1; }
};

class messages {
public:
    // The texts of a two-button row (header: 1-15 first, 16-29 second button, 30 the code),
    // of a three-button row (1-12, 13-24, 25-36, 37 the code), or of a notice (label and
    // errorm). Button texts lose their trailing blanks; so does the message.
    static question msgbox_texts(nelv& n, const QString& row, const QString& fallback_code = QStringLiteral("1"));
    static question msg3box_texts(nelv& n, const QString& row, const QString& fallback_code = QStringLiteral("1"));
    static question notice_texts(nelv& n, const QString& row);

    // True for the first button. `release_toolbar` false leaves the main toolbar off after
    // the box closes (a box opened from another modal window).
    static bool ask(const question& q, QWidget* parent = nullptr, bool release_toolbar = true);
    static bool ask(nelv& n, const QString& row, QWidget* parent = nullptr,
                    const QString& fallback_code = QStringLiteral("1"));
    // The two-button row with "%s1%" and "%s2%" of its message replaced by `s1` and `s2`
    // (a null text leaves its mark), asked over `parent` for the form `source`.
    static bool ask_filled(nelv& n, const QString& row, const QString& s1, const QString& s2, QWidget* parent,
                           const QString& source);
    static int ask3(const question& q, QWidget* parent = nullptr, bool release_toolbar = true);
    static int ask3(nelv& n, const QString& row, QWidget* parent = nullptr,
                    const QString& fallback_code = QStringLiteral("1"));

    // A one-button notice in the platform's message box, its text shown as plain text.
    static void tell(const QString& caption, const QString& text, notice_icon icon = notice_icon::information,
                     QWidget* parent = nullptr, const QString& source = {});
    static void tell(nelv& n, const QString& row, notice_icon icon = notice_icon::information, QWidget* parent = nullptr);
    // An engine's failure, over `parent` for the form `source`: a refusal as its row's notice
    // (caption and message, the values in the row's marks, the reason row's message after
    // it); a store failure in the database box, or as its row where the engine gave one (the
    // store's error then goes to the log).
    // Nothing for success.
    static void tell(nelv& n, const framework::outcome& o, QWidget* parent, const QString& source = {},
                     notice_icon icon = notice_icon::warning);
    // The message of an outcome's reason row with its values, for a form that lists it in
    // its own window; empty without a reason.
    static QString reason_text(nelv& n, const framework::outcome& o);

    // Places `window` (a box or a window of its own, or a form's sub-window in the main
    // window's area) centred over `owner`, the form or dialog that raised it, inside the
    // screen or the area. Without an owner: over the active modal window, else the active
    // window; where there is none, the window stays where it is.
    static void place_over(QWidget& window, QWidget* owner);
    // The owner a box without a parent belongs to: the active modal window, else the active
    // window.
    static QWidget* default_owner();

    // The input bell: rings when the installation's bell is on, or always with `even_when_off`.
    static void bell(bool even_when_off = false);

    // True when no dialog may wait: the unattended program.
    static bool unattended();

    // Answers in the user's place while set: gets the question (no buttons for a notice) and
    // returns the button pressed (1..3; ignored for notices). Returned by set_responder:
    // the one set before.
    using responder = std::function<int(const question&)>;
    static responder set_responder(responder r);
};

}  // namespace forms
