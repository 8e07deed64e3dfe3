#pragma once
// Page reads for read-only connections straight from one memory map of the
// database file that the whole process shares.
//
// SQLite's own map is per connection, and in WAL mode a connection that sees a
// new commit unmaps and maps its whole file again; under constant writes every
// reader did that after nearly every commit. Here the map outlives commits: it
// only grows (old maps stay, because readers may still hold pages of them), and
// a connection checks the file's size again after each change it sees, so a
// shrunken file is never read past its end. A file's maps and its descriptor
// last as long as the process: closing any descriptor of a file would drop
// every POSIX lock the process holds on it, SQLite's among them.

namespace server {

// The name of the SQLite VFS to open such connections with (registered on the
// first call). Main database files opened through it and given a nonzero
// `PRAGMA mmap_size` fetch their pages from the shared map; every other file and
// call goes to the default VFS unchanged.
const char* SharedMapVfs();

}  // namespace server
