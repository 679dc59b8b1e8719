// f_hq_history: the history of the reservation engine: the change log a reservation keeps
// of its paths (s_reser.history) and the guests' stay history (s_guest_st), per path.
#pragma once

#include <QString>

#include "engines/reservation/f_hq_job.h"

class f_hq_history : public f_hq_job {
public:
    explicit f_hq_history(f_hq& hq);

    // Prepends a line to s_reser.history when the current path changed what the log shows.
    void history();
    // The stay-history rows of the current path's guests in their three roles.
    void write_guest_st();
    void write_guest_st2(const QString& sw, const QString& guest, const QString& staytype, const QString& type);
    void delete_guest_st();  // the path's rows of the three roles
};
