// participants_import: the web check-in service's travellers (own booking server, booking
// kind "2"), create_participants. Each booking of the answer brings its main guest and its
// further travellers, which become the reservation's traveller rows (s_reser_pa): added or
// updated by number, those above the highest number received marked deleted. The main guest's
// e-mail goes to the customer guest when the reservation has none. Registration forms arrive
// as PDF files in Base64: each is written into the PDF folder under a name made from the
// reservation found here (letters, digits and "-" only) and then filed as a document of the
// reservation (s_auto), one row per file name, updated when the same file comes again. Once
// the main guest's form is in and the stay is paid, the reservation is billed and its first
// path checked in through the booking import's automatic billing.
//
// A booking of a house outside the connection's block is passed with a warning. The
// traveller rows, the documents and the reservation heads are stored with the connection's
// next booking number in one transaction after the whole answer (web_service_answer.h).
#pragma once

#include <QString>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

// The number of bookings in the answer (0: none, nothing changed), -1 after a failure.
int create_participants(run_context& run, const QString& answer);

// The PDF file name of traveller `no` of the reservation `reg` of house `firm`: blanks of the
// number as "0", "-" + the traveller number for travellers other than 1, every character
// other than a letter, digit or "-" left out.
QString participant_pdf_name(const QString& firm, const QString& reg, int no);

}  // namespace engines::sync
