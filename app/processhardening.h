#pragma once

// Keeps the running program's memory, and so the table it holds, to itself:
// no core file when it crashes, and no reading of its memory by the user's
// other programs (a debugger's attach, /proc/<pid>/mem). Called first thing
// in main, before any secret is read; best effort, the program runs on
// where the system refuses.
void HardenProcess();
