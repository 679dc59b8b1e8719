/*
 * Keeps up to two sets of caption, tooltip and status text for a button and shows one at a time.
 * The sets are read from label rows; which face is showing is not stored but worked out from the
 * visible text, so a re-read has to ask for it first. Captions pass through a filter that drops
 * key marks claimed by the main window's menu bar, using one set of letters shared by all buttons.
 */
#include "framework/forms/nelvcmdbutton.h"

#include <QFile>
#include <QIcon>
#include <QMainWindow>

#include "framework/forms/label_row.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

nelvcmdbutton::nelvcmdbutton(const QString& name, QWidget* parent, const QString& second_name)
    : QPushButton(parent), name2(second_name)
{
    setObjectName(name);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    setAutoDefault(false);
}

xbase::value nelvcmdbutton::value() const { return xbase::value(text()); }

void nelvcmdbutton::read_faces(nelv& n)
{
    const auto column = [&](const char* f) { return forms::label_column(n, f); };
    if (n.readlabel(QStringLiteral("BC"), objectName())) {
        caption1 = xbase::rtrim(column("label"));
        tooltiptext1 = xbase::rtrim(column("header"));
        statusbartext1 = column("errorm");
        // The two flags change only when a row is found and says "Y"; otherwise they keep what an
        // earlier read gave them.
        if (xbase::alltrim(column("applyprops")) == QLatin1String("Y")) {
            disabled = n.label_rule_applies(QStringLiteral("disabled"));
            invisible = n.label_rule_applies(QStringLiteral("invisible"));
            setVisible(!invisible);
        }
    } else {
        caption1 = QStringLiteral("* ") + objectName();
        tooltiptext1.clear();
        statusbartext1.clear();
    }
    // Without a second name the second set is left as it is, and face() answers 1 whatever the
    // text.
    if (xbase::alltrim(name2).isEmpty())
        return;
    if (n.readlabel(QStringLiteral("BC"), name2)) {
        caption2 = xbase::rtrim(column("label"));
        tooltiptext2 = xbase::rtrim(column("header"));
        statusbartext2 = column("errorm");
    } else {
        caption2 = QStringLiteral("* ") + xbase::alltrim(name2);
        tooltiptext2.clear();
        statusbartext2.clear();
    }
}

void nelvcmdbutton::init_texts()
{
    if (nelvform* f = form())
        init_texts(f->nelv1);
}

void nelvcmdbutton::init_texts(nelv& n)
{
    read_faces(n);
    show_face(1);
}

// Compares the visible text with the second caption both as read and without its menu mark,
// because shown() may have dropped the mark: "&Save" can stand on the button as "Save". Any other
// text, also one the form set itself, counts as face 1.
int nelvcmdbutton::face() const
{
    const QString now = xbase::alltrim(text());
    if (!xbase::alltrim(name2).isEmpty() && (now == xbase::alltrim(caption2) || now == xbase::alltrim(caption_for_menu_keys(caption2))))
        return 2;
    return 1;
}

QString nelvcmdbutton::tooltip_of(int which) const
{
    return with_keys(which == 2 ? tooltiptext2 : tooltiptext1, which == 2 ? keys2 : keys1);
}

QString nelvcmdbutton::with_keys(const QString& text, const QList<QKeySequence>& keys)
{
    QStringList names;
    for (const QKeySequence& k : keys)
        names << k.toString(QKeySequence::NativeText);
    // Without keys the text stays unchanged; with keys but no text the keys stand alone, without
    // brackets.
    if (names.isEmpty())
        return text;
    const QString shown = names.join(QLatin1String(", "));
    return text.isEmpty() ? shown : text + QLatin1String(" (") + shown + u')';
}

void nelvcmdbutton::show_face(int which)
{
    const bool second = which == 2;
    setText(shown(second ? caption2 : caption1));
    setToolTip(tooltip_of(second ? 2 : 1));
    setStatusTip(second ? statusbartext2 : statusbartext1);
}

void nelvcmdbutton::on_refresh()
{
    nelvform* f = form();
    if (!forms::house_refresh(f))
        return;
    // Must come before read_faces(): that replaces caption2, and a button still showing the old
    // second caption would then be taken for face 1.
    const int showing = face();
    read_faces(f->nelv1);
    show_face(showing);
}

void nelvcmdbutton::set_picture(const QString& file, const QString& disabled_file)
{
    // Gives an empty path for an empty name or a file that does not exist, so that state gets no
    // picture of its own. If both are empty, setIcon() below clears the icon.
    const auto found = [](const QString& f) {
        const QString path = f.isEmpty() ? QString() : os::install_path::resolve(framework::g().run.g_appdirectory, f);
        return !path.isEmpty() && QFile::exists(path) ? path : QString();
    };
    const QString normal = found(file), disabled = found(disabled_file);
    QIcon icon;
    if (!normal.isEmpty())
        icon.addFile(normal, {}, QIcon::Normal);
    if (!disabled.isEmpty())
        icon.addFile(disabled, {}, QIcon::Disabled);
    setIcon(icon);
}

namespace {
QString& menu_keys()
{
    static QString letters;
    return letters;
}
}  // namespace

// Replaces the whole set of letters. Captions already on screen change only at their next
// show_face() or follow_window().
void nelvcmdbutton::reserve_menu_keys(const QString& letters) { menu_keys() = letters.toUpper(); }

QString nelvcmdbutton::caption_for_menu_keys(const QString& caption)
{
    // Only the first single mark decides. With F reserved, "&Find" becomes "Find", "&Save" stays,
    // and "R&&D &Find" becomes "R&&D Find". An ampersand at the very end has no letter after it
    // and is left alone.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;  // "&&" is an ampersand shown
            continue;
        }
        if (!menu_keys().contains(caption[i + 1].toUpper()))
            return caption;
        return caption.left(i) + caption.mid(i + 1);
    }
    return caption;
}

QString nelvcmdbutton::shown(const QString& caption) const
{
    // only where the menu bar takes the keys: in the main window, not in a window of its own
    const auto* main = qobject_cast<const QMainWindow*>(window());
    return main && main->menuWidget() ? caption_for_menu_keys(caption) : caption;
}

// Works one way only: a mark dropped here is not put back if the button later leaves the main
// window; show_face() sets the caption afresh.
void nelvcmdbutton::follow_window()
{
    // the text shown now, whoever set it (a face, or the form's own text)
    if (const QString t = shown(text()); t != text())
        setText(t);
}
