/*
 * Copies records with their child rows from a remembered house to the form's house. The copy
 * button stores the house key and a pattern in one string; the paste splits it, picks the matching
 * source rows, works out the keys they would have in the target house and appends those whose keys
 * are free. Separate readers on the same tables do the scanning and the duplicate checks, so the
 * bar's own cursors only receive rows. The bar's updaterows commits the result, and any failure
 * reverts the bar's tables.
 */
#include "framework/forms/house_copy.h"

#include <memory>
#include <set>
#include <vector>

#include <QHBoxLayout>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

// A reader of the stored rows of a table in the form's session, closed when it goes.
struct stored_reader {
    db::session& s;
    QString alias;
    db::cursor* c = nullptr;
    stored_reader(db::session& session, const QString& table, const QString& name, const QString& order) : s(session)
    {
        alias = name;
        // A taken alias gets a number from 2 on: guest_copyh, then guest_copyh2, guest_copyh3. The
        // reader thus never shares a cursor that is already open in the session.
        for (int i = 2; s.is_open(alias); ++i)
            alias = name + QString::number(i);
        c = &s.open(table, alias);
        if (!order.isEmpty())
            c->set_order(order);
    }
    ~stored_reader() { s.close(alias); }
    // A copy would close the same alias a second time, so a reader cannot be copied; the child
    // list below holds its readers by unique_ptr for that reason.
    stored_reader(const stored_reader&) = delete;
    stored_reader& operator=(const stored_reader&) = delete;
};

QString key_text(const db::cursor& c)
{
    // A key that is not text gives an empty string, so callers can cut and compare without asking
    // for its type.
    const xbase::value k = c.key_value();
    return k.is_text() ? k.text() : QString();
}

// The entry of a key added by this paste: table, order and key.
QString added_key(const db::cursor& c, const QString& order, const QString& key)
{
    // The separator keeps the three parts from running into each other. The order is lowercased
    // because order names are compared without regard to case.
    return c.table() + u'\x1f' + order.toLower() + u'\x1f' + key;
}

// Does a stored row (or one added by this paste) hold `key` in `order` already?
bool key_taken(db::cursor& stored, const QString& order, const QString& key, const std::set<QString>& added)
{
    // The reader sees stored rows; rows appended earlier in the same paste are known only through
    // this set, so it has to be asked as well.
    if (added.count(added_key(stored, order, key)))
        return true;
    // This may leave the reader in another order than it was opened with, so a caller must not
    // count on its order or position afterwards.
    if (stored.order().compare(order, Qt::CaseInsensitive) != 0)
        stored.set_order(order);
    return stored.seek(key, db::seek_mode::exact);
}

// The key the current row of `c` gets in `tag` when it is copied to the house `org`, `firm`:
// built from the row's fields with the house's replaced. A key with a part the layer computes
// (UPPER(...)) is not built from fields: there the house it begins with is replaced, and a key
// that does not begin with the house cannot be given to another.
QString key_in_house(const db::cursor& c, const QString& tag, const framework::house_key& source, const QString& org,
                     const QString& firm)
{
    try {
        std::vector<xbase::value> fields;
        for (const QString& name : c.key_field_names(tag)) {
            if (name.compare(QLatin1String("org"), Qt::CaseInsensitive) == 0)
                fields.emplace_back(org);
            else if (name.compare(QLatin1String("firm"), Qt::CaseInsensitive) == 0)
                fields.emplace_back(firm);
            else
                fields.push_back(c.get(name));
        }
        return c.key_of(fields, tag);
    } catch (const db::error& e) {
        // Only a usage error, the answer for a key that cannot be built from fields, leads to the
        // fallback below; all other database errors go on to the caller.
        if (e.code() != db::errc::usage)
            throw;
    }
    // This is the key of the cursor's current order, so the caller must have made `tag` that order
    // before the call.
    const QString k = key_text(c);
    // With source "001002" and target "001003", the key "001002AB17" becomes "001003AB17". A key
    // that does not begin with the source house comes back unchanged; the source row itself holds
    // it, so the row then counts as present and is not copied.
    return source.heads(k) ? framework::house_key(org, firm).key() + k.mid(framework::house_key::width()) : k;
}

// A copy of the current row of `from` appended to `to` under `house`; all fields but the
// row identity.
void append_copy(const db::cursor& from, db::cursor& to, const QString& org, const QString& firm)
{
    // The new row becomes the current one of `to`, and the replaces below fill it. Fields are
    // matched by index, so both cursors must be on the same table layout, and `from` must stand on
    // the source row.
    to.append();
    const db::table_def& def = from.def();
    for (int i = 0; i < def.field_count(); ++i) {
        const db::field_def& fd = def.field(i);
        if (fd.autoinc)
            continue;
        const QString name = fd.name.toLower();
        if (name == QLatin1String("org"))
            to.replace(i, xbase::value(org));
        else if (name == QLatin1String("firm"))
            to.replace(i, xbase::value(firm));
        else
            to.replace(i, from.get(i));
    }
}

}  // namespace

// The bar is the parent of this object and of the four controls, so they go when it goes.
house_copy::house_copy(nelvbtns& bar) : QObject(&bar), bar_(bar)
{
    auto* row = qobject_cast<QHBoxLayout*>(bar.layout());
    cmdexpert = new nelvcmdbutton(QStringLiteral("cmdexpert"), &bar);
    copylike = new nelvtextbox(QStringLiteral("copylike"), &bar);
    copylike->setMaximumWidth(90);
    cmdcopyh = new nelvcmdbutton(QStringLiteral("cmdcopyh"), &bar);
    cmdpasteh = new nelvcmdbutton(QStringLiteral("cmdpasteh"), &bar, QStringLiteral("cmdpasteh"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdexpert, copylike, cmdcopyh, cmdpasteh}) {
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            // Without auto-default, Enter in a dialog does not press these buttons; with tab focus
            // only, a click does not take the focus from the input being used.
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::TabFocus);
        }
        // Each control goes in before the layout's last item, which stays last. With five items
        // the first control lands at index 4, the next at 5, so they keep the order of the list.
        if (row)
            row->insertWidget(row->count() - 1, w);
        w->hide();
    }
    connect(cmdexpert, &QPushButton::clicked, this, [this] { cmdexpert_click(); });
    connect(cmdcopyh, &QPushButton::clicked, this, [this] { cmdcopyh_click(); });
    connect(cmdpasteh, &QPushButton::clicked, this, [this] { cmdpasteh_click(); });
}

bool house_copy::allowed() const
{
    const nelvform& f = bar_.form();
    // The level is text and compares character by character: "30" and "45" pass, "20" does not.
    return f.lorgfirm && f.cmdexpert && framework::g().user.g_seclevel >= QLatin1String("30");
}

void house_copy::init()
{
    const bool expert = allowed();
    // For a user who may copy, only this button is shown here; the other three stay as they are,
    // hidden since the constructor until a click shows them.
    cmdexpert->setVisible(expert && !cmdexpert->invisible);
    if (!expert) {
        copylike->hide();
        cmdcopyh->hide();
        cmdpasteh->hide();
    }
    refresh();
}

void house_copy::refresh()
{
    // Where the bar has an exit button, its enabled state decides whether the bar is browsing; the
    // edit mode is asked only on a bar without one.
    const QPushButton* exit = bar_.button(QStringLiteral("cmdExit"));
    // the level is checked here too, so code that presses the buttons meets the same rule
    const bool browse = (exit ? exit->isEnabled() : !bar_.editmode()) && allowed();
    copylike->setEnabled(browse);
    cmdcopyh->setEnabled(browse && !cmdcopyh->disabled);
    const nelvform& f = bar_.form();
    const QString house = f.form_house().key();
    // A paste needs a source other than the form's house: "001002AB%" cannot be pasted while the
    // form stands on "001002", but can on "001003".
    const bool can_paste = browse && !remembered.isEmpty() && !remembered.startsWith(house) && !cmdpasteh->disabled;
    cmdpasteh->setEnabled(can_paste);
    cmdpasteh->setToolTip(can_paste ? cmdpasteh->tooltiptext2 + QStringLiteral(" - ") + remembered : cmdpasteh->tooltiptext2);
}

void house_copy::cmdexpert_click()
{
    if (cmdexpert->isHidden())
        return;
    // isHidden tells the control's own state, whether or not the window around it is on screen.
    // The text box speaks for all three, which are switched together.
    const bool show = copylike->isHidden();
    copylike->setVisible(show);
    cmdcopyh->setVisible(show);
    cmdpasteh->setVisible(show);
}

void house_copy::cmdcopyh_click()
{
    if (!cmdcopyh->isEnabled())
        return;
    const nelvform& f = bar_.form();
    // House "001002" with "AB" and blanks typed gives "001002AB%"; with nothing typed it is
    // "001002%", the whole house.
    remembered = f.form_house().key() + xbase::rtrim(copylike->text()) + u'%';
    refresh();
}

int house_copy::cmdpasteh_click()
{
    // A disabled button answers -1 as a failed paste does, while 0 means that the paste ran
    // without adding a main record or that there was no main table.
    if (!cmdpasteh->isEnabled())
        return -1;
    return paste();
}

int house_copy::paste()
{
    db::cursor* main = bar_.nworkarea();
    if (!main)
        return 0;
    nelvform& f = bar_.form();
    db::session& s = f.session();
    const QString org = f.form_house().org(), firm = f.form_house().firm();
    // The first six characters are the source house and the rest is the pattern: "001002AB%"
    // splits into "001002" and "AB%".
    const framework::house_key source = framework::house_key::of_key(remembered);
    const QString pattern = remembered.mid(framework::house_key::width());
    int added_main = 0;
    bool ok = bar_.guarded(QStringLiteral("cmdpasteh"), [&] {
        // The key of the current order selects the records, so a main table standing in order "no"
        // first gets the bar's orgoldorder.
        if (main->order().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
            main->set_order(bar_.orgoldorder());
        const QString order = main->order();
        // Two readers are needed because the duplicate check seeks and changes its order, which
        // would move the reader that stands on the source row.
        stored_reader src(s, main->table(), main->alias() + QStringLiteral("_copyh"), order);
        stored_reader check(s, main->table(), main->alias() + QStringLiteral("_copyk"), order);

        // The source records: their key in the current order begins with the source house and
        // the rest matches the pattern; the order's filter holds.
        std::vector<long long> picked;
        // Record numbers are collected first, since the loop below changes this reader's order and
        // position and could not do so in the middle of a scan.
        src.c->scan_under(source.key(), [&](db::cursor& row) {
            if (like(key_text(row).mid(framework::house_key::width()), pattern) && row.filter_value())
                picked.push_back(row.recno());
            return true;
        });

        // Unique tags decide whether a record is there already in the target house.
        std::vector<QString> unique_tags;
        for (const db::tag_def& t : main->def().tags())
            if (t.unique)
                unique_tags.push_back(t.name);
        // Without a unique tag, the key in the current order decides whether a record is there
        // already.
        if (unique_tags.empty())
            unique_tags.push_back(order);
        const bool has_lkey = main->def().tag(QStringLiteral("lkey")) != nullptr;

        struct child {
            // The bar's own child cursor, which receives the copies; `rows` reads the source rows
            // and `check` seeks keys of the target house.
            db::cursor* c;
            std::unique_ptr<stored_reader> rows, check;
        };
        std::vector<child> children;
        for (const QString& a : bar_.childalias) {
            db::cursor* c = a.trimmed().isEmpty() ? nullptr : s.find(a.trimmed());
            // Blank or unknown aliases are passed over, and so are cursors without table
            // buffering.
            if (!c || c->buffer_mode() != db::buffering::table)
                continue;
            children.push_back({c, std::make_unique<stored_reader>(s, c->table(), c->alias() + QStringLiteral("_copyh"), c->order()),
                                std::make_unique<stored_reader>(s, c->table(), c->alias() + QStringLiteral("_copyk"), c->order())});
        }

        std::set<QString> added_keys;
        for (long long recno : picked) {
            src.c->go_record(recno);
            bool present = false;
            std::vector<QString> new_keys;
            for (const QString& tag : unique_tags) {
                // key_in_house may fall back to the key of the current order, so the order has to
                // be switched first. All tags are gone through because one taken key is enough to
                // leave the record out.
                src.c->set_order(tag);
                const QString moved = key_in_house(*src.c, tag, source, org, firm);
                new_keys.push_back(added_key(*check.c, tag, moved));
                if (key_taken(*check.c, tag, moved, added_keys))
                    present = true;
            }
            if (!present) {
                append_copy(*src.c, *main, org, firm);
                // Keys are noted as soon as the row is appended, so that a later source row
                // leading to the same key is left out.
                added_keys.insert(new_keys.begin(), new_keys.end());
                ++added_main;
            }
            // Child rows hang under the main record's key: added now, or there already.
            if (!has_lkey)
                continue;
            // Children are looked up under the source record's lkey, still with the source house;
            // the house is replaced only in their own keys. This also runs for a record that was
            // present, which fills in its missing children.
            src.c->set_order(QStringLiteral("lkey"));
            const QString link = key_text(*src.c);
            for (child& ch : children) {
                db::cursor& rows = *ch.rows->c;
                const QString corder = ch.c->order();
                std::vector<long long> child_rows;
                rows.scan_under(link, [&](db::cursor& row) {
                    child_rows.push_back(row.recno());
                    return true;
                });
                for (long long r : child_rows) {
                    rows.go_record(r);
                    const QString moved = key_in_house(rows, corder, source, org, firm);
                    // Only this child row is left out; the others of the same record are still
                    // tried.
                    if (key_taken(*ch.check->c, corder, moved, added_keys))
                        continue;
                    append_copy(rows, *ch.c, org, firm);
                    added_keys.insert(added_key(*ch.check->c, corder, moved));
                }
            }
        }
        s.select(*main);
    });
    // The commit is tried only when the whole copy went through.
    if (ok && !bar_.updaterows())
        ok = false;
    if (!ok) {
        // Every table of the bar is reverted, children included, so that no appended row is left
        // waiting for a later save.
        for (db::cursor* c : bar_.tables())
            c->revert_all();
        added_main = -1;
    }
    s.select(*main);
    // The form is positioned and refreshed after a failure too, since the cursors were moved in
    // either case.
    f.position_house_row();
    f.refresh_form();
    bar_.navrefresh();
    s.select(*main);
    return added_main;
}

bool house_copy::like(const QString& text, const QString& pattern)
{
    // Iterative matching with one backtrack point for the last "%".
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    // `star` is the place of the last "%" met and `mark` the text position where the pattern after
    // it was last tried.
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            // The last "%" takes one character more and the rest is tried again. "ABAC" against
            // "%AC": "A" fits, "B" fails against "C", the retry at "B" fails, and the one at the
            // second "A" fits to the end.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // With the text used up only "%" may remain: "AB" matches "AB%" but not "AB_".
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}
