// The interface between the program and a resource library: one C function that hands
// out the library's string table. Texts are UTF-8 and stay valid while the library is
// loaded (the program copies them at load time).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CantivoStringEntry {
    unsigned int id;
    const char* text;
} CantivoStringEntry;

// Returns the table and stores its number of entries in *count.
typedef const CantivoStringEntry* (*CantivoStringTableFunction)(unsigned int* count);

#define CANTIVO_STRING_TABLE_SYMBOL "CantivoStringTable"

#ifdef __cplusplus
}
#endif
