// The ground of each job of the reservation engine (invoice lines, package split, daily rows,
// board rows, prepayments, history): the engine it serves, which holds what the jobs share
// (the guard, the configuration evaluator, the running pass and invoice run, last_error()),
// and the engine's context with its session, configuration access and the state it runs under
// (the user, the installation's settings: the engine's, never the program's global). A job
// keeps its own state; the engine makes one of each and its public methods forward to them.
#pragma once

#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"

class f_hq_job {
public:
    f_hq_job(const f_hq_job&) = delete;
    f_hq_job& operator=(const f_hq_job&) = delete;

    f_hq& engine() { return hq_; }

protected:
    explicit f_hq_job(f_hq& hq)
        : hq_(hq), ctx_(&hq.context()), s_(ctx_->session()), nelv1_(ctx_->config()), state_(hq.state()) {}
    ~f_hq_job() = default;

    f_hq& hq_;
    engines::common::reservation_context* ctx_;
    db::session& s_;
    nelv* nelv1_;
    const framework::globals& state_;  // the engine's (its context's), read when used
};
