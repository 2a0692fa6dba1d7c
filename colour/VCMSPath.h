// File-name building and the trace sinks of the colour pipeline.
//
// Names are built into caller buffers of a given size and never cut: a name
// that does not fit, or one without a directory, is refused, so a table file
// is never looked for at the root or in the working directory by accident.
#pragma once

#include <cstddef>

// destination = directory, "/" unless it ends with one, "libvcms", name,
// ".so". The prefix is not used; the name is only built, never loaded.
// Returns 1, or 0 with an empty destination when the directory is missing or
// empty, the name is missing or the result does not fit `size` bytes.
int MakeSubLibraryFullname(const char* directory, const char* prefix, const char* name, char* destination,
                           size_t size);

// destination = directory, "/" unless it ends with one, the prefix when
// given, name. Returns 1, or 0 with an empty destination as above.
int MakeSubDataFileFullname(const char* directory, const char* prefix, const char* name, char* destination,
                            size_t size);

// The pipeline's trace sink: prints nothing.
void DebugMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text and a line feed to the standard error stream;
// formats longer than 1022 characters are not printed.
void PostMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
