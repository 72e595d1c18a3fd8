// File names of the song library, kept in one place. Libraries of this program are
// SQLite files (".db"); the older Windows versions kept theirs in Jet files (".mdb").
#pragma once

// The library file in the user's data folder, below kSongLibraryFolder.
inline constexpr const char* kSongLibraryFileName = "Songs4.db";
inline constexpr const char* kSongLibraryFolder = "V4/Song Library";
// The empty library that new libraries start from, in the program folder.
inline constexpr const char* kEmptySongLibraryTemplate = "EmptySongs41.db";
// Extension of library files, and the extension the old Jet libraries carry.
inline constexpr const char* kSongLibraryExtension = ".db";
inline constexpr const char* kJetLibraryExtension = ".mdb";
// Libraries of the earlier versions, read once and converted.
inline constexpr const char* kOldJetLibraryNames[] = {"Songs4.mdb", "Songs3.mdb"};
// Backups and archives: folder, library name, year, month, day, hour, minute, second.
inline constexpr const char* kSongLibraryBackupFormat = "%s/%s-Backup-%d_%d_%d-%d.%d.%d.db";
inline constexpr const char* kSongLibraryArchiveFormat = "%s/%s-Archive-%d_%d_%d-%d.%d.%d.db";
inline constexpr const char* kSongLibraryBackupPattern = "*-Backup-*.db";
inline constexpr const char* kSongLibraryArchivePattern = "*-Archive-*.db";
