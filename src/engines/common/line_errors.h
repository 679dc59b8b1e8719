// The error numbers of code list "in_error" that every run reaching outside shares (the
// channel synchronisation, the automatic update): one number and one text each, so an
// installation words them once.
#pragma once

namespace engines::common::line_errors {

constexpr int no_rsa = 701;              // the dial-up line cannot be made; #1 phone-book entry
constexpr int internet_locked = 703;     // a row the run locks is held by another run; #1 what is held
constexpr int server_unreachable = 704;  // a server cannot be reached; #1 the host

}  // namespace engines::common::line_errors
