// reser_pool (`as_reser`): the program-wide list of reservation forms opened for the menus,
// plans, lists and the booking import. A request is served by a form of the list that is
// not editing, before another one is opened; a form in edit mode is never handed out nor
// released. Slots are 1-based; a slot is free when it never held a form or its form was
// released (the slot follows the form's life). The list never shrinks and grows by one
// only when no slot is free.
//
// The pool knows the reservation form only through the form registry ("s_reser", made with
// org and firm) and desk_api::reser_operations; without a registered form every request
// gives 0 and nothing opens.
#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QString>

#include "framework/forms/nelvform.h"

namespace desk_api {

class reser_operations;

class reser_pool {
public:
    static inline const QString form_name = QStringLiteral("s_reser");

    // The program's list.
    static reser_pool& as_reser();

    // Opens a new form, shown, on the user's house; never reuses one.
    void start_reser();
    // A shown form in list mode on house org+firm: the first idle form (visible or hidden),
    // else a new one. 0 when no reservation form can be made.
    int use_reser(const QString& org, const QString& firm);
    // A hidden form in list mode on house org+firm: the first idle hidden form, else a new
    // one, centred on the main window unless `cascade` (then placed like every form).
    int use_reser_hide(const QString& org, const QString& firm, bool cascade = false);
    // Releases every hidden form that is not editing.
    void release_reser_hide();

    // The form of slot `index` (nullptr for a free or unknown slot) and its operations.
    nelvform* at(int index) const;
    reser_operations* ops(int index) const;
    int size() const { return int(slots_.size()); }
    // The slot holding `form`, 0 when it is not pooled.
    int slot_of(const nelvform* form) const;
    // What a pooled form does when the user closes it: true to hide itself and stay, false
    // to be released (another idle hidden form waits, or the form is not pooled).
    bool keep_on_close(const nelvform* form) const;

    // Whether the form is there to be opened (entries that open it are enabled).
    static bool available();

    // The import of the outside cash program's pending records, run before a pooled form is
    // reused while g_readpos is "YY" (the cash-program library sets it).
    std::function<void()> import_pos;

    // Shown and hidden as the pool sees a form (its window in the main area, or itself).
    static bool is_shown(const nelvform* f);
    static void show(nelvform* f);
    static void hide(nelvform* f);
    // Releases the form now (its window in the main area with it).
    static void release(nelvform* f);
    // A pooled form closing for good (not kept) leaves its slot, which is free at once; the
    // form is the caller's to release. False when the form was not pooled.
    bool leave(const nelvform* form);

    // Tests: releases every form and leaves one free slot.
    void clear();

private:
    reser_pool();
    bool live(int index) const;
    bool idle(int index) const;
    int free_slot();   // the first free slot, else a new last one
    int open_into(int slot, const QString& org, const QString& firm, bool shown, bool cascade);
    void reuse(int slot, const QString& org, const QString& firm);

    std::vector<QPointer<nelvform>> slots_;
};

}  // namespace desk_api
