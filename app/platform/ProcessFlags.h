#pragma once

namespace tintor
{

// The program's flags, one set per program, kept in its context.
struct ProcessFlags {
    bool reportsDisabled = false; // printed reports and report screens must not be touched
    bool configurationRequired = false; // first-start configuration instead of the message loop
    bool databaseMissing = false; // no job table in the data folder (or no measurement folder)
    bool powerOffAtClose = false; // closing the program powers the PC off
    // Application termination was requested: the message loop ends (or is never entered) and the
    // program ends without running the main screen's close handler.
    bool terminationRequested = false;
};

} // namespace tintor
