// allotment_float: the floating recalculation of one house's allotments. Every sub-quota
// that floats on a night from today on gets its count again from the house's free
// capacity (a percentage, bounded by a minimum or step, a maximum and a reserve, within
// its lead days), and the allotment's placeholder rows are rewritten so that the new
// counts occupy the house.
//
// It works in the caller's data session, which it gives buffered aliases s_quota_d and
// s_reser_d (the availability engine reads that s_reser_d, so the placeholder rows
// already rewritten for a night count with their new values). Nights are computed and
// saved one at a time, each in its own transaction; the rows of one night are taken in
// key order (allotment identity), so two runs over the same rows give the same counts.
// A save that fails ends the run: the nights before stay saved, the failed one and the
// later ones keep what they had, and the result names the night and carries the text
// for the run's message. It takes no lock and never asks anything, so the unattended
// program runs it as the desk does.
#pragma once

#include <functional>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::allotments {

class allotment_float {
public:
    // `state`: the installation the run counts for (its room types).
    allotment_float(db::session& s, nelv* nelv1, const framework::house_key& house, const framework::globals& state);

    struct result {
        bool ok = true;
        int nights = 0;                   // nights saved
        xbase::date failed;               // the night whose save failed
        QString message;                  // "Error:" ... "Float update", for the message box or the log
    };
    // `progress` is told 0..100 after each night.
    result run(const std::function<void(int)>& progress = {});

    // The statements the last run read with (selection, free counts), for the benchmark.
    long long free_requests() const { return free_requests_; }

private:
    db::session& s_;
    nelv* nelv_;
    const framework::globals& state_;
    framework::house_key house_;
    long long free_requests_ = 0;
};

}  // namespace engines::allotments
