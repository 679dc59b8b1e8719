// A stand-in for the reservation form: what the pool and the menus reach through the form
// registry ("s_reser") and desk_api::reser_operations, with eleven pages and a log of the
// operations called. Its edit state is set by the test.
#pragma once

#include <QStringList>
#include <QVBoxLayout>

#include "framework/forms/form_registry.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "desk_api/reser_operations.h"

namespace fixture {

// Acts as form and as operations interface in one object, so a test can drive the callers and then
// read from the log what they asked for. The constructor opens the table and builds the pages, and
// enlist puts a maker into the registry that creates, starts and counts such forms. The house,
// held in corg and cfirm, prefixes the keys that ident looks up and changes through switch_house.
class stand_in_reser : public nelvform, public desk_api::reser_operations {
public:
    stand_in_reser(const QString& org, const QString& firm) : nelvform(QStringLiteral("s_reser"))
    {
        corg = org;
        cfirm = firm;
        open_table(QStringLiteral("s_reser"), {}, QStringLiteral("lkey"));
        auto* layout = new QVBoxLayout(this);
        pages = new nelvpageframe(this);
        // Page names count from 1 but tab indexes from 0, so "Page1" sits at index 0 and "Page11"
        // at index 10.
        for (int k = 1; k <= 11; ++k) {
            auto* p = new QWidget;
            p->setObjectName(QStringLiteral("Page%1").arg(k));
            pages->addTab(p, QStringLiteral("Page %1").arg(k));
        }
        layout->addWidget(pages);
    }

    nelvpageframe* pages = nullptr;
    bool editing = false;
    int mode_ = 0;
    QStringList log;
    // Shared by all instances and raised only by the registered maker; it is not reset here, so a
    // test should compare against the count it started with.
    static inline int made = 0;

    nelvform* reser_form() override { return this; }
    nelvpageframe* reser_pages() override { return pages; }
    bool reser_editmode() const override { return editing; }
    void recno(int record) override
    {
        // Logged before the move, so the request is on record even when the record does not exist
        // and the exception is swallowed.
        log << QStringLiteral("recno %1").arg(record);
        try {
            cursor(QStringLiteral("s_reser"))->go_record(record);
        } catch (...) {
        }
    }
    int ident(const QString& ident) override
    {
        db::cursor& c = *cursor(QStringLiteral("s_reser"));
        // The key is house plus ident: with corg "ABC", cfirm "DEF" and ident "12" it seeks
        // "ABCDEF12". No exact match gives 0.
        return c.seek(corg + cfirm + ident, db::seek_mode::exact) ? int(c.recno()) : 0;
    }
    void path(int position) override { log << QStringLiteral("path %1").arg(position); }
    void setmode(int mode) override
    {
        // Only a change is logged: on a new form setmode(0) leaves no line, and setmode(1) called
        // twice leaves one.
        if (mode_ != mode)
            log << QStringLiteral("setmode %1").arg(mode);
        mode_ = mode;
    }
    int mode() const override { return mode_; }
    void switch_house(const QString& orgfirm) override
    {
        if (orgfirm == corg + cfirm)
            return;
        log << QStringLiteral("house %1").arg(orgfirm);
        // Expects three characters for each part: "ABCDEF" gives corg "ABC" and cfirm "DEF".
        corg = orgfirm.left(3);
        cfirm = orgfirm.mid(3, 3);
    }
    void checkin(int record, int position, const QString& room, const QString& state) override
    {
        log << QStringLiteral("checkin %1 %2 %3 [%4]").arg(record).arg(position).arg(room.trimmed(), state);
    }
    void split(int, int, int) override {}
    void merge(int, int, int, int) override {}
    void jumpopenbill() override { log << QStringLiteral("jumpopenbill"); }

    // Registers the stand-in under "s_reser": made on the given house, else the user's.
    static void enlist()
    {
        forms::form_registry::add_form(QStringLiteral("s_reser"), [](std::span<const xbase::value> args) -> nelvform* {
            const framework::globals& g = framework::g();
            // A house needs both arguments; with fewer than two, both parts come from the
            // signed-on user.
            QString org = args.size() >= 2 ? args[0].text() : g.user.g_userorg;
            QString firm = args.size() >= 2 ? args[1].text() : g.user.g_userfirm;
            auto* f = new stand_in_reser(org, firm);
            f->start();
            // opened with a house, the form switches to it
            f->corg = org;
            // Set directly and not through switch_house, so opening the form adds no "house" line
            // to the log.
            f->cfirm = firm;
            ++made;
            return f;
        });
    }
};

}  // namespace fixture
