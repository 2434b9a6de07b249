#pragma once

// A system shutdown or Ctrl+C (SIGTERM, SIGINT, SIGHUP) ends the event loop, so the database is
// closed in order. blockTerminationSignals() must run first thing in main(), before any thread
// exists, so that no thread (the database engine's included) is ever interrupted by them;
// quitOnTerminationSignals() then reads them on the event loop.
void blockTerminationSignals();
// Open dialogs are rejected too, so a login or message waiting for an answer does not hold the
// program up.
void quitOnTerminationSignals();
// True once one of those signals arrived.
bool terminationRequested();
