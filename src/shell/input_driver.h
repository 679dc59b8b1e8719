// hqdesk driven by the program that started it (--driven): commands arrive on standard
// input, one a line, and become the window system's own key and mouse events, delivered
// the way the platform delivers a user's input (shortcuts, focus chains, popups and modal
// dialogs behave as for a user); the answers say what a user would see. Standard input is
// held by the starter alone, so nobody else can drive the program; without the option no
// driver exists. A closed input ends the program: nobody is left to drive it.
//
// Commands (words separated by blanks; TEXT is the rest of the line; NAME is an object
// name, "a/b" a b inside an a, looked up among the visible widgets of the active popup,
// else the active modal dialog, else the active window, the active form first; ROW and
// COL count from 0, COL may also be a column's header text):
//
//   key KEY...                    key clicks, e.g. "key Alt+R N", "key Ctrl+S", "key Shift+Tab"
//   type TEXT                     TEXT typed key by key
//   click|dclick|rclick NAME [X Y]  a mouse click on the widget (its centre, or X Y in it)
//   clickcell|dclickcell|rclickcell NAME ROW COL  a click on a cell of a grid
//   drag NAME ROW COL ROW2 COL2   the left button pressed on one cell, released on another
//   choose TEXT                   a click on the entry of the open popup menu shown as TEXT
//   tab TEXT                      a click on the page tab shown as TEXT
//   title | form | focus          the active window's title, the active form's, the focused control
//   place                         the active form's place in the main window's area, "X Y W H in
//                                 AW AH" (its frame's corner and size, the area's size)
//   text NAME | state NAME        a control's shown text; "enabled"/"disabled" (and checked)
//   tip NAME                      a control's tool tip
//   message                       the text of the message box shown
//   cell NAME ROW COL | rows NAME | row NAME COL TEXT   a grid's shown cell, row count, the
//                                 first row whose cell in COL shows TEXT (-1: none)
//   current NAME                  a grid's current row (-1: none)
//   columns NAME                  a grid's shown columns, "COL HEADER" one a line
//   windows                       the shown windows and forms, one a line
//   menu                          the entries of the open popup menu, one a line
//   wait MS QUERY... = TEXT       asks QUERY again until its answer contains TEXT, for MS at most
//   wait MS QUERY... == TEXT      ... until its answer is TEXT (blanks around it aside)
//   shot FILE                     the active window's picture as PNG
//   paper                         the texts of the preview's page shown, one a line
//   handed                        what the desk handed to the desktop (a driven desk opens,
//                                 prints, starts and mails nothing), one a line: "open FILE",
//                                 "print FILE", "start PROGRAM ARG..."
//   line ring NUMBER | line answer | line hangup   a call on the simulated telephone line (the
//                                 demonstration's): it rings from NUMBER, is answered, ends
//
// Every command is answered on one line of standard output: "hqdrive: ok TEXT",
// "hqdrive: no WHY" or "hqdrive: timeout LAST-ANSWER"; a line break of TEXT is written "\n",
// a backslash "\\". An input command is answered just before its last event is delivered,
// so an event that opens a modal dialog does not hold the answer back.
#pragma once

#include <deque>
#include <functional>

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace shell {

class input_driver : public QObject {
    Q_OBJECT

public:
    // Starts reading the commands of standard input; the driver lives as long as the program.
    static void start();

private:
    // One command's answer, as written after "hqdrive: ".
    struct answer {
        QString status;  // "ok", "no", "timeout"
        QString text;
    };
    static QString encode(const QString& text);

    input_driver();
    void readable();
    void take(const QString& line);
    void pump();
    void reply(const answer& a);
    // A query: the answer now.
    answer query(const QStringList& words);
    // An input command: its events in order; false with `why` when it cannot be given.
    bool input(const QStringList& words, const QString& rest, std::vector<std::function<void()>>& events, QString& why);
    void wait(int ms, QStringList query, QString expected, bool exact);

    QSocketNotifier* notifier_ = nullptr;  // a child
    QByteArray pending_;
    std::deque<std::function<void()>> actions_;
    QTimer* waiting_ = nullptr;
    int mouse_time_ = 0;  // the mouse events' clock, so that only dclick makes a double click
};

}  // namespace shell
