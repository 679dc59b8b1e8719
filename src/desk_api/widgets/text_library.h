// The text-module buttons beside the memo boxes of other forms (the inquiry's memo, the
// reservation's texts, the quick reservation's memo, the bill text). Each opens the text library (s_text, through the form
// registry) on its form's house in paste mode for its box, keeps that window in its property
// "prop1" and while it is open brings it back instead of opening another. The library sees
// the box through a handle: its text and caret, the form's house and edit state, and
// paste(text), which puts the text into the box and runs the box's validation, so that the
// form takes it as typed input.
#pragma once

#include <functional>

#include <QString>

#include "framework/forms/forms_fwd.h"

class QPushButton;

namespace desk_api::text_library {

// What the library pastes into, where that is no edit box of the form (the text of the
// billing page's current bill line): its text and caret, whether its form is editing,
// whether the target itself takes input now (none given: it does), and the paste itself
// (which runs the target's own checks).
struct target {
    std::function<QString()> text;
    std::function<int()> caret;
    std::function<bool()> editing;
    std::function<void(const QString&)> paste;
    std::function<bool()> takes_input;
};

// The button is usable while the text library is registered.
void wire(QPushButton& button, nelvform& caller, const QString& box);
void wire(QPushButton& button, nelvform& caller, std::function<target()> make);
// The kept library shown and restored, else a new one for the box `box` of `caller`;
// nullptr when it cannot be opened.
nelvform* open(QPushButton& button, nelvform& caller, const QString& box);
nelvform* open(QPushButton& button, nelvform& caller, target into);
nelvform* kept(const QPushButton& button);
// The caller closes: a kept library that is not editing closes; one that is stays open
// without its paste mode.
void release(QPushButton& button);

}  // namespace desk_api::text_library
