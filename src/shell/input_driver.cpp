/*
 * Lets another program operate the desk through standard input and output. Each line read is
 * queued as a step; the queue then runs one step per turn of the event loop, and a step either
 * sends key and mouse events, asks what the windows show, or polls until a query gives the
 * expected text. Answers go out as single prefixed lines in the order of the commands. The queue
 * stands still while a wait is running or a window is being activated. Mouse events are stamped
 * from a clock of the driver's own that only moves forward.
 */
#include "shell/input_driver.h"

#include <cstdio>
#include <optional>

#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemView>

#include "framework/forms/driven_cells.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include "platform/devices/telephone_line_sim.h"
#include "platform/os/document_opener.h"
#include "platform/report/preview_window.h"

// The window system's entry points for input that QtGui offers its test library: the events
// go through the same delivery as those of the platform plugin.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace shell {

namespace {

// Starts each answer line, so that the driving program can pick answers out of whatever else
// appears on standard output.
const char prefix[] = "hqdrive: ";

// The window a user's input goes to now: the open popup, the modal dialog, the active window.
QWidget* active_root()
{
    if (QWidget* p = QApplication::activePopupWidget())
        return p;
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    if (QWidget* a = QApplication::activeWindow())
        return a;
    // With no active window at all, for instance just after a dialog closed, a visible main window
    // is taken, but no other kind of window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// Each path part replaces the current level by the visible descendants of that name, at any depth,
// so "page/ok" finds an ok button however deep it lies inside page. The scope itself can match the
// first part only. Of several matches the first is taken; no match gives nullptr.
QWidget* find_in(QWidget* scope, const QStringList& parts)
{
    QList<QWidget*> level{scope};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QList<QWidget*> next;
        for (QWidget* l : level) {
            if (i == 0 && l->objectName() == parts[i])
                next << l;
            for (QWidget* c : l->findChildren<QWidget*>(parts[i]))
                if (c->isVisible() && !next.contains(c))
                    next << c;
        }
        level = next;
    }
    return level.isEmpty() ? nullptr : level.first();
}

// A visible widget of the active window by its object name ("a/b": b inside a); in the main
// window the active form is searched first.
QWidget* find_widget(const QString& path)
{
    QWidget* root = active_root();
    if (!root)
        return nullptr;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    // Several open forms may hold controls of the same name, so the active form decides first.
    // Only when it has no match is the whole window searched, which also reaches the toolbar and
    // other forms.
    if (auto* main = qobject_cast<QMainWindow*>(root))
        if (auto* area = main->findChild<QMdiArea*>())
            if (QMdiSubWindow* sub = area->activeSubWindow())
                if (QWidget* w = find_in(sub, parts))
                    return w;
    return find_in(root, parts);
}

// Labels are read and compared without their shortcut marks: "&Save" is answered, and must be
// asked for, as "Save".
QString plain(QString s) { return s.remove(u'&'); }

// What the user sees of a control.
std::optional<QString> shown_text(QWidget* w)
{
    // The displayed text, not the stored one: a password field answers with its mask characters.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->displayText();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return plain(b->text());
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    if (auto* t = qobject_cast<QTabWidget*>(w))
        return plain(t->tabText(t->currentIndex()));
    if (auto* t = qobject_cast<QTabBar*>(w))
        return plain(t->tabText(t->currentIndex()));
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return plain(g->title());
    if (w->isWindow())
        return w->windowTitle();
    // No text is different from an empty text: an empty field answers "ok" with nothing after it,
    // while a control without any text makes the `text` query answer "no".
    return std::nullopt;
}

// The nearest named widget from `w` up (Qt's own inner parts are named "qt_...").
QString name_of(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName();
    return w ? QString::fromLatin1(w->metaObject()->className()) : QString();
}

// A grid the driver reads and clicks: an item view, or a control of cells of its own.
struct grid_access {
    // Either `view` or `cells` is set, never both; `model` is set in both cases and so tells
    // whether there is a grid. Rectangles are in the coordinates of `port`, the widget that
    // receives the mouse events.
    QAbstractItemView* view = nullptr;
    const QAbstractItemModel* model = nullptr;
    const forms::driven_cells* cells = nullptr;
    QWidget* port = nullptr;
    explicit operator bool() const { return model != nullptr; }
    QRect rect(int row, int col) const
    {
        if (view)
            return view->visualRect(view->model()->index(row, col));
        return cells->cell_rect(row, col);
    }
};

// Accepts nullptr, as both casts then give nullptr, and returns an empty access. Queries rely on
// this when no widget was named.
grid_access grid_of(QWidget* target)
{
    grid_access g;
    if (auto* v = qobject_cast<QAbstractItemView*>(target); v && v->model()) {
        g.view = v;
        g.model = v->model();
        g.port = v->viewport();
    } else if (auto* c = dynamic_cast<forms::driven_cells*>(target); c && c->cells()) {
        g.cells = c;
        g.model = c->cells();
        g.port = c->cell_port();
    }
    return g;
}

std::optional<int> column_of(const grid_access& g, const QString& col)
{
    // A number is taken as the model's column index before any header is looked at, and is not
    // checked against the column count. Hidden columns keep their index, so with column 1 hidden
    // the third column is still 2.
    bool number = false;
    const int n = col.toInt(&number);
    if (number)
        return n;
    const QAbstractItemModel* m = g.model;
    for (int c = 0; m && c < m->columnCount(); ++c) {
        if (auto* t = qobject_cast<QTableView*>(g.view); t && t->isColumnHidden(c))
            continue;
        // a header of several lines ("01/05/2027", "Tuesday") is also found by its first
        const QString head = plain(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()).trimmed();
        // For the header "01/05/2027", line break, "Tuesday", the text "01/05/2027" matches
        // through the second test, because a command line cannot hold the line break itself.
        if (head == col || head.section(u'\n', 0, 0).trimmed() == col)
            return c;
    }
    return std::nullopt;
}

// The delegate's own preparation of a cell, where the shown text is made.
struct delegate_access : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

// A cell's text as it is painted: what the delegate makes of it, else the model's text.
QString cell_text(const grid_access& g, int row, int col)
{
    QAbstractItemView* v = g.view;
    const QModelIndex i = g.model->index(row, col);
    // A delegate may format, translate or blank the value, so the model's text can differ from
    // what is on the screen. Grids with cells of their own, and delegates of another base class,
    // fall through to the model's text.
    if (auto* d = v ? qobject_cast<QStyledItemDelegate*>(v->itemDelegateForIndex(i)) : nullptr) {
        QStyleOptionViewItem o;
        // The call below goes through a member pointer because initStyleOption is protected; being
        // virtual, it still reaches the override of the delegate in use.
        o.initFrom(v->viewport());
        (d->*(&delegate_access::initStyleOption))(&o, i);
        return o.text;
    }
    return i.data(Qt::DisplayRole).toString();
}

// `text` is what the key would type. It stays empty for keys that type nothing and for
// combinations with Ctrl, Alt or Meta.
struct key_press {
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
};

// Turns a name such as "Ctrl+Shift+S" or "PageDown" into one key press; nothing when the name is
// unknown or stands for more than one combination.
std::optional<key_press> parse_key(QString name)
{
    static const QHash<QString, QString> aliases{{QStringLiteral("Escape"), QStringLiteral("Esc")},
                                                 {QStringLiteral("Delete"), QStringLiteral("Del")},
                                                 {QStringLiteral("PageDown"), QStringLiteral("PgDown")},
                                                 {QStringLiteral("PageUp"), QStringLiteral("PgUp")}};
    // Only the part after the last plus sign is replaced, so "Ctrl+PageDown" becomes
    // "Ctrl+PgDown", the spelling Qt's portable text uses, and the modifiers stay as given.
    const QString last = name.section(u'+', -1);
    if (aliases.contains(last))
        name = name.left(name.size() - last.size()) + aliases.value(last);
    const QKeySequence seq = QKeySequence::fromString(name, QKeySequence::PortableText);
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown)
        return std::nullopt;
    key_press k{seq[0].key(), seq[0].keyboardModifiers(), {}};
    // as the platform gives it: Shift+Tab arrives as Backtab
    if (k.key == Qt::Key_Tab && (k.mods & Qt::ShiftModifier))
        k.key = Qt::Key_Backtab;
    // Text goes along only without Ctrl, Alt or Meta, otherwise a field could take a shortcut as
    // typed input.
    if (!(k.mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Qt's codes for these keys equal the ASCII codes of the capitals: "a" gives key 0x41 with
        // the text "a", and "Shift+A" the same key with the text "A".
        if (k.key >= 0x20 && k.key < 0x7f) {
            const QChar c(k.key);
            k.text = (k.mods & Qt::ShiftModifier) ? QString(c) : QString(c.toLower());
        } else if (k.key == Qt::Key_Return || k.key == Qt::Key_Enter) {
            k.text = QStringLiteral("\r");
        } else if (k.key == Qt::Key_Tab) {
            k.text = QStringLiteral("\t");
        } else if (k.key == Qt::Key_Backspace) {
            k.text = QStringLiteral("\b");
        } else if (k.key == Qt::Key_Escape) {
            k.text = QStringLiteral("\x1b");
        }
    }
    return k;
}

// A character as a key press: fields take `text`, shortcuts look at the key. Qt's key codes follow
// Latin-1 capitals, so "é" gets the code of "É" (0xC9). A character whose capital lies beyond
// Latin-1, such as the euro sign, has no code there and is carried by its text alone.
key_press key_of_char(QChar c)
{
    key_press k;
    k.text = QString(c);
    const QChar up = c.toUpper();
    if (up.unicode() >= 0x20 && up.unicode() < 0x7f)
        k.key = up.unicode();
    else if (up.unicode() < 0x100)
        k.key = up.unicode();
    else
        k.key = Qt::Key_unknown;
    if (c.isUpper())
        k.mods = Qt::ShiftModifier;
    return k;
}

bool activating = false;  // a window is being activated: the driver's next step waits

// The window that takes the keys. When a window closed and left none active, the topmost
// that is left is activated first, as a window manager does.
// Makes `top` the active window, as a window manager does for a click on it or when the
// window above it closed.
void activate(QWidget* top)
{
    // Nothing to do when the window already has the focus. While a popup is open it takes the
    // input itself, so the window below is left alone.
    if (!top || QGuiApplication::focusWindow() == top->windowHandle() || QApplication::activePopupWidget())
        return;
    top->activateWindow();
    // Processing events may fire a queue timer already set. The flag makes pump return at once
    // then; without it the next step would run in the middle of the present one.
    activating = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    activating = false;
}

// The window that takes the keys; when a window closed and left none active, the one that
// is left on top.
QWindow* key_window()
{
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    QWidget* root = active_root();
    if (!root)
        return nullptr;
    // The focus window can be missing right after a dialog closed. Activating the window found
    // lets the key arrive at its focus widget. The handle returned can still be nullptr, so
    // callers check it.
    activate(root->window());
    return root->window()->windowHandle();
}

// A key click as a keyboard makes it: the modifiers pressed first and released last.
void deliver_key(const key_press& k)
{
    QWindow* w = key_window();
    if (!w)
        return;
    // Pressed in this order and released in reverse. For "Ctrl+Shift+S": Shift down, Ctrl down, S
    // down, S up, Ctrl up, Shift up. Each modifier event carries the state before it, so Ctrl goes
    // down with Shift held and comes up with both held.
    const std::pair<Qt::KeyboardModifier, int> modifiers[] = {
        {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}};
    Qt::KeyboardModifiers held;
    for (const auto& [m, key] : modifiers)
        if (k.mods & m) {
            qt_handleKeyEvent(w, QEvent::KeyPress, key, held, QString(), false, 1);
            held |= m;
        }
    qt_handleKeyEvent(w, QEvent::KeyPress, k.key, k.mods, k.text, false, 1);
    // The press may have closed the window or opened another, so the old pointer must not be used
    // again. The releases go to whichever window takes the keys now, and are left out when there
    // is none.
    if (!(w = key_window()))
        return;
    qt_handleKeyEvent(w, QEvent::KeyRelease, k.key, k.mods, k.text, false, 1);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        if (k.mods & it->first) {
            qt_handleKeyEvent(w, QEvent::KeyRelease, it->second, held, QString(), false, 1);
            held &= ~it->first;
        }
}

// The point `p` of `w` in its window, or nothing when a user could not reach it there (the
// widget gone, or the point clipped away by a scroll area or a parent's edge).
std::optional<QPoint> reachable(QWidget* w, QPoint p)
{
    if (!w || !w->isVisible() || !w->visibleRegion().contains(p))
        return std::nullopt;
    // The point comes in relative to the widget and goes out relative to its window, as the mouse
    // events need it.
    return w->mapTo(w->window(), p);
}

}  // namespace

namespace {

// A driven desk hands nothing to the desktop: what it would open, print, start or mail is
// kept for the "handed" query, one line each ("open FILE", "print FILE", "start PROGRAM ARG...").
class handed_recorder : public os::document_opener {
public:
    void open(const QString& file, const QString& verb) override
    {
        // An empty verb counts as "open", and " Print " with a.pdf is kept as "print a.pdf", so
        // the query sees one spelling.
        const QString v = verb.trimmed().toLower();
        lines << (v.isEmpty() ? QStringLiteral("open") : v) + u' ' + file;
    }
    void start(const QString& program, const QStringList& arguments) override
    {
        lines << (QStringList{QStringLiteral("start"), program} + arguments).join(u' ');
    }
    QStringList lines;
};

// One object for the whole run: start installs its address and the `handed` query reads the same
// list. Reading does not empty it, so each answer holds everything since the start.
handed_recorder& handed()
{
    static handed_recorder r;
    return r;
}

}  // namespace

// Needs the application object to exist, because the driver becomes its child and its notifier
// needs the event loop. A second call creates no second driver, which would compete for the same
// input.
void input_driver::start()
{
    static input_driver* driver = new input_driver;  // lives as long as the program
    Q_UNUSED(driver);
    os::document_opener::install(&handed());
}

input_driver::input_driver() : QObject(QCoreApplication::instance())
{
    // Mouse events carry this clock instead of the real time, so whether two clicks make a double
    // click depends on the command given and not on how fast commands arrive.
    mouse_time_ = 1000;
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &input_driver::readable);
}

// Keeps an answer on one line: a line break becomes a backslash and n, a backslash is doubled so
// that the reader can undo both without doubt, and carriage returns are dropped.
QString input_driver::encode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c != u'\r')
            out += c;
    }
    return out;
}

void input_driver::readable()
{
    char buf[4096];
    // One read per notification, since a second could block the user interface. Whatever is left
    // in the pipe makes the notifier fire again.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) {
        // The starter is gone: nobody can drive or end the program any more.
        std::fputs("hqdesk: the driving program closed standard input; ending\n", stderr);
        ::_exit(1);
    }
    if (n < 0)
        return;
    // A read may end anywhere: "tit" and then "le" with its line break still make one command.
    // Bytes are decoded only when the line is complete, so a UTF-8 character split between two
    // reads stays whole.
    pending_.append(buf, n);
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0;) {
        // Trimming also removes a carriage return at the end and any trailing blanks, so `type`
        // cannot end in a space; `key Space` sends one.
        const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
        pending_.remove(0, end + 1);
        if (!line.isEmpty())
            take(line);
    }
}

// Writes the prefix, the status and, when there is one, the encoded text after a blank. The flush
// is needed because output to a pipe is otherwise held back until the buffer fills, while the
// driving program waits for the answer.
void input_driver::reply(const answer& a)
{
    const QByteArray line = prefix + a.status.toUtf8() + (a.text.isEmpty() ? QByteArray() : " " + encode(a.text).toUtf8()) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Turns a line into a queued step and runs nothing itself. Even a malformed `wait` is answered
// from the queue, so answers keep the order of the commands. `rest` keeps inner blanks as typed,
// which `type` needs; `words` drops them.
void input_driver::take(const QString& line)
{
    const QString verb = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (verb == u"wait") {
        // In "wait 2000 text status = Ready" the first " =" ends the query: 2000 is the time,
        // "text status" the query, "Ready" the expected text. With " ==" the answer must equal the
        // text, with " =" contain it.
        const qsizetype eq = line.indexOf(QLatin1String(" ="));
        bool ok = false;
        const int ms = words.value(1).toInt(&ok);
        if (!ok || eq < 0) {
            actions_.push_back([this] { reply({QStringLiteral("no"), QStringLiteral("wait MS QUERY... = TEXT")}); });
        } else {
            const QStringList q = line.left(eq).split(u' ', Qt::SkipEmptyParts).mid(2);
            const bool exact = line.mid(eq).startsWith(QLatin1String(" =="));
            const QString expected = line.mid(eq + (exact ? 3 : 2)).trimmed();
            actions_.push_back([this, ms, q, expected, exact] { wait(ms, q, expected, exact); });
        }
    } else {
        // These verbs go to input; every other one goes to query, which also answers unknown
        // commands. A new input verb must be listed here as well as handled in input.
        static const QStringList inputs{QStringLiteral("key"),       QStringLiteral("type"),  QStringLiteral("click"),
                                        QStringLiteral("dclick"),    QStringLiteral("rclick"), QStringLiteral("clickcell"),
                                        QStringLiteral("dclickcell"), QStringLiteral("rclickcell"), QStringLiteral("drag"), QStringLiteral("choose"),
                                        QStringLiteral("tab")};
        if (inputs.contains(verb)) {
            // The widgets are looked up when the command's turn comes, as the window then stands.
            actions_.push_back([this, words, rest] {
                std::vector<std::function<void()>> events;
                QString why;
                if (!input(words, rest, events, why) || events.empty()) {
                    reply({QStringLiteral("no"), why});
                    return;
                }
                // each event in a turn of the event loop of its own, the answer before the last
                std::deque<std::function<void()>> front;
                // Three events become: first, second, answer, third. The last one may open a modal
                // dialog or end the program and so not return for a long time; the answer is out
                // before that. "ok" therefore means the input was accepted, not that its effect is
                // complete.
                for (size_t i = 0; i + 1 < events.size(); ++i)
                    front.push_back(events[i]);
                front.push_back([this] { reply({QStringLiteral("ok"), {}}); });
                front.push_back(events.back());
                // Put before the commands already queued, so that a later command cannot slip
                // between the keys of this one.
                actions_.insert(actions_.begin(), front.begin(), front.end());
            });
        } else {
            actions_.push_back([this, words] { reply(query(words)); });
        }
    }
    // Even the first step waits for the event loop, so no command runs inside the reading of
    // standard input.
    QTimer::singleShot(0, this, &input_driver::pump);
}

void input_driver::pump()
{
    // One step a turn of whichever event loop runs, so that a step that opens a modal dialog
    // leaves the next ones to the dialog's loop, as a user's next keys go to the dialog.
    if (waiting_ || activating || actions_.empty())
        return;
    // Taken out of the queue before it runs, because the step may itself put new steps at the
    // front, or open a dialog whose loop calls pump again.
    std::function<void()> a = std::move(actions_.front());
    actions_.pop_front();
    // Set before the step runs: if the step stays inside a dialog's own loop, this timer fires
    // there and the queue goes on.
    if (!actions_.empty())
        QTimer::singleShot(0, this, &input_driver::pump);
    a();
    // Needed as well as the timer above. That one may have fired during an activation and done
    // nothing, or may not have been set because the step itself added the first new entries.
    if (!actions_.empty() && !waiting_)
        QTimer::singleShot(0, this, &input_driver::pump);
}

void input_driver::wait(int ms, QStringList q, QString expected, bool exact)
{
    // Shared, because the check below is copied into the connection and outlives this call.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // A non-null pointer holds the queue back, so the commands after a wait see the state it
    // waited for. The event loop itself keeps running, and the program can go on working towards
    // that state.
    waiting_ = new QTimer(this);
    waiting_->setInterval(20);
    const auto check = [this, ms, q, expected, exact, clock] {
        // a query that throws is an answer too: the wait ends at its time
        answer a;
        try {
            a = query(q);
        } catch (const std::exception& e) {
            a = {QStringLiteral("no"), QString::fromUtf8(e.what())};
        }
        // Text expected with a single "=" only has to occur in the answer, so an empty expectation
        // is met by the first query that succeeds.
        const bool met = a.status == u"ok" && (exact ? a.text.trimmed() == expected : a.text.contains(expected));
        // The condition is tested before the time, so even "wait 0 ..." asks once, at the first
        // tick.
        if (!met && clock->elapsed() < ms)
            return;
        // Deleted later, because this runs inside the timer's own signal. Clearing the pointer
        // releases the queue, so it must come before the pump set below.
        waiting_->deleteLater();
        waiting_ = nullptr;
        // After a timeout the last answer's text goes along, which shows what was there instead of
        // the expected text.
        reply({met ? QStringLiteral("ok") : QStringLiteral("timeout"), a.text});
        QTimer::singleShot(0, this, &input_driver::pump);
    };
    connect(waiting_, &QTimer::timeout, this, check);
    waiting_->start();
}

// Answers from the widgets as they stand now and sends no input to them. Verbs about windows come
// first, then those whose first argument names a widget, then the grid verbs. The wait step calls
// this repeatedly, so a query should be cheap and, except for `line` and `shot`, changes nothing.
input_driver::answer input_driver::query(const QStringList& w)
{
    const auto ok = [](const QString& t) { return answer{QStringLiteral("ok"), t}; };
    const auto no = [](const QString& t) { return answer{QStringLiteral("no"), t}; };
    const QString verb = w.value(0);
    if (verb == u"title") {
        QWidget* root = active_root();
        return root ? ok(root->window()->windowTitle()) : no(QStringLiteral("no window"));
    }
    if (verb == u"form") {
        // While a popup or modal dialog is open, the active root is not the main window, so the
        // answer is "no active form" although forms are open behind it.
        auto* main = qobject_cast<QMainWindow*>(active_root());
        QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
        QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
        return sub ? ok(sub->windowTitle()) : no(QStringLiteral("no active form"));
    }
    if (verb == u"place") {
        auto* main = qobject_cast<QMainWindow*>(active_root());
        QMdiArea* area = main ? main->findChild<QMdiArea*>() : nullptr;
        QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
        if (!sub)
            return no(QStringLiteral("no active form"));
        // Position and size within the forms' area, then the size of that area: "10 20 400 300 in
        // 1200 800" is a form lying fully inside.
        const QRect g = sub->geometry();
        const QSize room = area->viewport()->size();
        return ok(QStringLiteral("%1 %2 %3 %4 in %5 %6").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(room.width()).arg(room.height()));
    }
    if (verb == u"focus") {
        QWidget* f = QApplication::focusWidget();
        return f ? ok(name_of(f)) : no(QStringLiteral("nothing has the focus"));
    }
    if (verb == u"message") {
        // Qt's message box, or the system's own (m_msgbox: its text in the label "message")
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            return ok(box->informativeText().isEmpty() ? box->text() : box->text() + u'\n' + box->informativeText());
        if (modal && modal->objectName().startsWith(QLatin1String("m_msg")))
            if (auto* text = modal->findChild<QLabel*>(QStringLiteral("message")))
                return ok(text->text());
        return no(QStringLiteral("no message box"));
    }
    if (verb == u"line") {
        // Only the simulated line can be told to ring; with a real line, or none installed, the
        // cast gives nullptr and the command is refused.
        auto* sim = dynamic_cast<devices::telephone_line_sim*>(devices::telephone_line::installed());
        if (!sim)
            return no(QStringLiteral("no simulated telephone line"));
        const QString step = w.value(1);
        if (step == u"ring" && w.size() == 3) {
            sim->ring(w[2]);
            return ok({});
        }
        if (step == u"answer" && w.size() == 2) {
            sim->answer(QDateTime::currentDateTime());
            return ok({});
        }
        if (step == u"hangup" && w.size() == 2) {
            sim->hang_up();
            return ok({});
        }
        return no(QStringLiteral("line ring NUMBER | line answer | line hangup"));
    }
    if (verb == u"handed")
        return ok(handed().lines.join(u'\n'));
    if (verb == u"windows") {
        QStringList lines;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (!t->isVisible())
                continue;
            // A star marks the active window, and below it the active form. The name in brackets
            // is the object name.
            lines << QStringLiteral("window %1 (%2)%3").arg(t->windowTitle(), t->objectName(), t->isActiveWindow() ? QStringLiteral(" *") : QString());
            if (auto* area = t->findChild<QMdiArea*>())
                for (QMdiSubWindow* s : area->subWindowList())
                    if (s->isVisible())
                        lines << QStringLiteral("form %1 (%2)%3").arg(s->windowTitle(), s->widget() ? s->widget()->objectName() : QString(),
                                                                       s == area->activeSubWindow() ? QStringLiteral(" *") : QString());
        }
        return ok(lines.join(u'\n'));
    }
    if (verb == u"menu") {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return no(QStringLiteral("no menu open"));
        QStringList entries;
        // Entries are listed as `choose` expects them, without shortcut marks; the "(disabled)"
        // note is not part of the name.
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                entries << plain(a->text()) + (a->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        return ok(entries.join(u'\n'));
    }
    if (verb == u"controls") {
        // the named controls a user sees in the active form (or window), with what they show
        QWidget* root = active_root();
        if (auto* main = qobject_cast<QMainWindow*>(root))
            if (auto* area = main->findChild<QMdiArea*>(); area && area->activeSubWindow())
                root = area->activeSubWindow();
        if (!root)
            return no(QStringLiteral("no window"));
        QStringList lines;
        for (QWidget* c : root->findChildren<QWidget*>()) {
            // Unnamed widgets and Qt's inner parts are left out, since a command could not
            // sensibly address them.
            if (!c->isVisible() || c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const std::optional<QString> t = shown_text(c);
            lines << QStringLiteral("%1 %2%3%4").arg(c->objectName(), QString::fromLatin1(c->metaObject()->className()),
                                                      c->isEnabled() ? QString() : QStringLiteral(" disabled"),
                                                      t ? QStringLiteral(" \"%1\"").arg(*t) : QString());
        }
        return ok(lines.join(u'\n'));
    }
    if (verb == u"paper") {
        // the active preview, else any preview shown
        auto* shown = qobject_cast<report::preview_window*>(QApplication::activeWindow());
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::preview_window*>(t); !shown && p && p->isVisible())
                shown = p;
        if (!shown)
            return no(QStringLiteral("no preview shown"));
        QStringList lines = shown->shown_texts();
        for (QString& l : lines)
            l = l.trimmed();
        return ok(lines.join(u'\n'));
    }
    if (verb == u"shot") {
        QWidget* root = active_root();
        if (!root || w.size() < 2)
            return no(QStringLiteral("shot FILE"));
        // The words are joined again, so a file name may contain single blanks. The format is PNG
        // whatever the extension.
        return root->window()->grab().save(w.mid(1).join(u' '), "PNG") ? ok(QString()) : no(QStringLiteral("not saved"));
    }
    // The verbs above had to be taken first, because their arguments are no widget names: a
    // telephone number, a file. From here on a name that is not found ends the query, and without
    // an argument `target` is nullptr, which each verb checks.
    QWidget* target = w.size() > 1 ? find_widget(w[1]) : nullptr;
    if (w.size() > 1 && !target)
        return no(QStringLiteral("no %1 shown").arg(w[1]));
    if (verb == u"text") {
        if (!target)
            return no(QStringLiteral("text NAME"));
        const std::optional<QString> t = shown_text(target);
        return t ? ok(*t) : no(QStringLiteral("%1 shows no text").arg(w[1]));
    }
    if (verb == u"tip") {
        if (!target)
            return no(QStringLiteral("tip NAME"));
        return ok(target->toolTip());
    }
    if (verb == u"state") {
        if (!target)
            return no(QStringLiteral("state NAME"));
        QString s = target->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
        if (auto* b = qobject_cast<QAbstractButton*>(target); b && b->isCheckable())
            s += b->isChecked() ? QStringLiteral(" checked") : QStringLiteral(" unchecked");
        return ok(s);
    }
    const grid_access grid = grid_of(target);
    if (verb == u"rows") {
        if (!grid)
            return no(QStringLiteral("rows GRID"));
        return ok(QString::number(grid.model->rowCount()));
    }
    if (verb == u"current") {
        // Grids with cells of their own have no view and so no current row to report. A view
        // without a current cell answers -1.
        if (!grid || !grid.view)
            return no(QStringLiteral("current GRID"));
        return ok(QString::number(grid.view->currentIndex().row()));
    }
    if (verb == u"columns") {
        if (!grid)
            return no(QStringLiteral("columns GRID"));
        QStringList heads;
        // Hidden columns are skipped but the numbers are the model's, so they may have gaps; they
        // are the ones `cell`, `row` and `clickcell` accept. A header of two lines is put on one,
        // so its two lines look like words of one text.
        for (int c = 0; c < grid.model->columnCount(); ++c)
            if (auto* t = qobject_cast<QTableView*>(grid.view); !t || !t->isColumnHidden(c))
                heads << QStringLiteral("%1 %2").arg(c).arg(
                    plain(grid.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()).simplified());
        return ok(heads.join(u'\n'));
    }
    if (verb == u"cell" || verb == u"row") {
        if (!grid || w.size() < 4)
            return no(QStringLiteral("%1 GRID ...").arg(verb));
        // In "cell GRID 2 First name" the column comes last and may have several words. In "row
        // GRID 1 Smith" the text comes last, so the column is one word: a number or a one-word
        // header.
        const QStringList cols = verb == u"cell" ? w.mid(3) : QStringList{w[2]};
        const std::optional<int> col = column_of(grid, cols.join(u' '));
        if (!col)
            return no(QStringLiteral("no column %1").arg(cols.join(u' ')));
        if (verb == u"cell")
            return ok(cell_text(grid, w[2].toInt(), *col));
        const QString sought = w.mid(3).join(u' ');
        // The first row whose shown text contains the words wins. No match is "ok -1" and not
        // "no", as the search itself worked.
        for (int r = 0; r < grid.model->rowCount(); ++r)
            if (cell_text(grid, r, *col).contains(sought))
                return ok(QString::number(r));
        return ok(QStringLiteral("-1"));
    }
    return no(QStringLiteral("unknown command %1").arg(verb));
}

// Checks the command and collects its events without sending any. False, with the reason in `why`,
// means nothing will be sent. The events run in later turns, so they must hold copies or guarded
// pointers and no reference to anything local here.
bool input_driver::input(const QStringList& w, const QString& rest, std::vector<std::function<void()>>& events, QString& why)
{
    const QString verb = w.value(0);
    if (verb == u"key" || verb == u"type") {
        std::vector<key_press> keys;
        if (verb == u"type") {
            for (QChar c : rest)
                keys.push_back(key_of_char(c));
        } else {
            // Every name is read before an event is made, so "key Tab Foo" is refused as a whole
            // and does not press Tab first.
            for (const QString& name : w.mid(1)) {
                const std::optional<key_press> k = parse_key(name);
                if (!k) {
                    why = QStringLiteral("no key %1").arg(name);
                    return false;
                }
                keys.push_back(*k);
            }
        }
        for (const key_press& k : keys)
            events.push_back([k] { deliver_key(k); });
        if (events.empty())
            why = QStringLiteral("nothing to type");
        return !events.empty();
    }

    // Mouse input: the widget and the point in it, checked to be within the user's reach.
    const auto press_release = [this](QPointer<QWidget> target, QPoint at, Qt::MouseButton b, int clicks) {
        return [this, target, at, b, clicks] {
            // Looked up again at its turn, because the widget may have moved, been covered or gone
            // since the command was checked.
            const std::optional<QPoint> local = reachable(target, at);
            if (!local)
                return;
            activate(target->window());
            QWindow* win = target->window()->windowHandle();
            const QPointF global = win->mapToGlobal(*local);
            // The pointer is moved there first, without a button, so that hover and enter handling
            // comes before the press as with a real mouse.
            qt_handleMouseEvent(win, *local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, {}, mouse_time_);
            for (int i = 0; i < clicks; ++i) {
                ++mouse_time_;
                // The previous click may have destroyed the widget, for instance by closing its
                // form; the guarded pointer is null then and the rest of the click is dropped.
                if (!target)
                    return;
                // The button state is the one after the event: held on the press, none on the
                // release. In a double click the two presses lie only two ticks apart, well within
                // Qt's double click interval.
                qt_handleMouseEvent(win, *local, global, b, b, QEvent::MouseButtonPress, {}, mouse_time_);
                ++mouse_time_;
                if (!target || !win)
                    return;
                qt_handleMouseEvent(win, *local, global, Qt::NoButton, b, QEvent::MouseButtonRelease, {}, mouse_time_);
            }
            // the next click is a click of its own, not the second of a double click
            mouse_time_ += 2 * QGuiApplication::styleHints()->mouseDoubleClickInterval();
        };
    };

    if (verb == u"choose") {
        // The menu must already have been opened by an earlier command, such as `rclick`. The
        // entry is then clicked at its middle, and not triggered directly, so the menu closes and
        // reacts as for a user.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            why = QStringLiteral("no menu open");
            return false;
        }
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && plain(a->text()) == rest) {
                if (!a->isEnabled()) {
                    why = QStringLiteral("%1 is disabled").arg(rest);
                    return false;
                }
                events.push_back(press_release(menu, menu->actionGeometry(a).center(), Qt::LeftButton, 1));
                return true;
            }
        why = QStringLiteral("no entry %1").arg(rest);
        return false;
    }

    if (verb == u"tab") {
        // the page tab showing TEXT, in the active form first
        QWidget* root = active_root();
        QList<QWidget*> scopes;
        // The whole window follows as the second scope, so tabs outside the active form are found
        // too, but a form's tab wins over one of the same text elsewhere.
        if (auto* main = qobject_cast<QMainWindow*>(root))
            if (auto* area = main->findChild<QMdiArea*>(); area && area->activeSubWindow())
                scopes << area->activeSubWindow();
        if (root)
            scopes << root;
        for (QWidget* scope : scopes)
            for (QTabBar* bar : scope->findChildren<QTabBar*>()) {
                if (!bar->isVisible())
                    continue;
                for (int i = 0; i < bar->count(); ++i)
                    if (plain(bar->tabText(i)) == rest) {
                        const QPoint at = bar->tabRect(i).center();
                        // The first tab with this text decides: if it is disabled or out of view,
                        // the command is refused and no other tab bar is tried.
                        if (!bar->isTabEnabled(i) || !reachable(bar, at)) {
                            why = QStringLiteral("the tab %1 is %2").arg(rest, bar->isTabEnabled(i) ? QStringLiteral("out of view") : QStringLiteral("disabled"));
                            return false;
                        }
                        events.push_back(press_release(bar, at, Qt::LeftButton, 1));
                        return true;
                    }
            }
        why = QStringLiteral("no tab %1").arg(rest);
        return false;
    }

    QWidget* target = find_widget(w.value(1));
    if (!target) {
        why = QStringLiteral("no %1 shown").arg(w.value(1));
        return false;
    }
    if (verb == u"click" || verb == u"dclick" || verb == u"rclick") {
        // The middle of the widget unless the command gives a point: "click list 5 40" clicks 5 to
        // the right of and 40 below the widget's top left corner.
        QPoint at = target->rect().center();
        if (w.size() >= 4)
            at = QPoint(w[2].toInt(), w[3].toInt());
        // Checked now as well as at the click itself, because only here can the answer still be
        // "no" with a reason.
        if (!reachable(target, at)) {
            why = QStringLiteral("%1 is out of view").arg(w[1]);
            return false;
        }
        events.push_back(press_release(target, at, verb == u"rclick" ? Qt::RightButton : Qt::LeftButton, verb == u"dclick" ? 2 : 1));
        return true;
    }

    const grid_access grid = grid_of(target);
    if (!grid) {
        why = QStringLiteral("%1 is no grid").arg(w.value(1));
        return false;
    }
    // Captures by reference, so it may be used only during this call and must not be put into an
    // event.
    const auto cell_point = [&](const QString& row, const QString& col) -> std::optional<QPoint> {
        const std::optional<int> c = column_of(grid, col);
        if (!c)
            return std::nullopt;
        const QRect r = grid.rect(row.toInt(), *c);
        // Hidden cells and cells that do not exist have an empty rectangle. The middle of the cell
        // must show: the driver does not scroll, so the command is refused until the cell has been
        // brought into view.
        if (r.isEmpty() || !reachable(grid.port, r.center()))
            return std::nullopt;
        return r.center();
    };
    if (verb == u"clickcell" || verb == u"dclickcell" || verb == u"rclickcell") {
        // All words after the row form the column, so a header with blanks can be given as it is.
        const std::optional<QPoint> at = cell_point(w.value(2), w.mid(3).join(u' '));
        if (!at) {
            why = QStringLiteral("cell %1 %2 of %3 is not in view").arg(w.value(2), w.mid(3).join(u' '), w[1]);
            return false;
        }
        events.push_back(press_release(grid.port, *at, verb == u"rclickcell" ? Qt::RightButton : Qt::LeftButton,
                                       verb == u"dclickcell" ? 2 : 1));
        return true;
    }
    if (verb == u"drag") {
        // "drag GRID 0 1 3 1" drags from row 0 to row 3 in column 1. Each column is a single word
        // here, so one whose header has blanks is given by its number.
        const std::optional<QPoint> from = cell_point(w.value(2), w.value(3));
        const std::optional<QPoint> to = cell_point(w.value(4), w.value(5));
        if (!from || !to) {
            why = QStringLiteral("a cell of the drag is not in view");
            return false;
        }
        QPointer<QWidget> port = grid.port;
        // One mouse event of the drag. Each checks the point again and activates the window, since
        // the grid may change while the drag goes on.
        const auto at = [this, port](QPoint p, Qt::MouseButtons held, Qt::MouseButton b, QEvent::Type t) {
            return [this, port, p, held, b, t] {
                const std::optional<QPoint> local = reachable(port, p);
                if (!local)
                    return;
                activate(port->window());
                QWindow* win = port->window()->windowHandle();
                qt_handleMouseEvent(win, *local, win->mapToGlobal(*local), held, b, t, {}, ++mouse_time_);
            };
        };
        events.push_back(at(*from, Qt::NoButton, Qt::NoButton, QEvent::MouseMove));
        // From (10, 10) to (10, 50) the button goes down at y 10, the moves come at 20, 30, 40 and
        // 50, and the release at 50.
        events.push_back(at(*from, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress));
        // moved by steps, as a hand moves, so that the start distance of a drag is passed
        for (int i = 1; i <= 4; ++i)
            events.push_back(at(*from + (*to - *from) * i / 4, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove));
        events.push_back(at(*to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease));
        // Being the last event, this one follows the answer, so the "ok" of a drag comes after the
        // release, unlike that of a click. If the drop opens a modal dialog, the dialog's loop
        // sends the answer.
        events.push_back([this] { mouse_time_ += 2 * QGuiApplication::styleHints()->mouseDoubleClickInterval(); });
        return true;
    }
    // Reached only by a verb that take lists as input but that has no branch above.
    why = QStringLiteral("unknown command %1").arg(verb);
    return false;
}

}  // namespace shell
