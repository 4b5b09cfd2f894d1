#pragma once

#include "state/edef.h"

// Line file I/O over one open file at a time: the editor's text-file format.
//
// A file is a sequence of lines, each its bytes followed by one newline.
// No byte other than the newline is special (carriage returns, tabs, control
// bytes and 0x80..0xFF belong to the line). A last line without a newline is
// still a line; an empty file has no lines; a file holding only a newline
// has one empty line. Writing puts a newline after every line, the last one
// included. In CRYPT mode each line's bytes go through the cipher, the
// newlines never do.
//
// Reading goes in large blocks; line ends are found with memchr.
// Writing for a file that exists goes to a new temporary file beside it
// that replaces the old one only once its data is on disk; a file written in
// place keeps a copy of its old text beside it until the new one is on disk
// (see editor/files/fileio.cpp).

// Opens a file for reading: FIO_SUCCESS, or FIO_NOT_FOUND on any failure
// (no message; ffrerrno tells why). A directory is refused with EISDIR;
// with `regular`, anything but a regular file (a FIFO, a device) with
// EINVAL, so that no read can wait on it.
int ffropen(const char* fn, bool regular = false);
// Opens a file for writing: FIO_SUCCESS, or FIO_ERROR after "Cannot open
// file for writing".
int ffwopen(const char* fn);
// Closes the open file. For writing: flushes, syncs and puts the new file in
// place; FIO_SUCCESS only when the data is on disk. A failed write leaves the
// old file as it was (when the file could be replaced) and removes the
// temporary file.
int ffclose();
// Writes one line and its newline: FIO_SUCCESS or FIO_ERROR ("Write I/O error").
int ffputline(const char* buf, int nbuf);
// Reads the next line into fline: FIO_SUCCESS, FIO_EOF, FIO_ERROR ("File
// read error"), FIO_NO_MEMORY, or FIO_LONG_LINE for a line longer than
// fio_line_limit, which is read past but not kept (its length in
// ffr.long_line).
int ffgetline();
// The whole lines waiting in the read block, handed out at once: *p and *n
// get bytes that end with a newline, and are used up. False when none are
// waiting, when the file has shown a NUL, or when a line there might be
// longer than fio_line_limit; ffgetline then reads the next line (and the
// next block). The bytes are valid until the next read.
bool ffgetrun(const char** p, size_t* n);
// Hands the read block over to the caller (who frees it) when the line just
// read by ffgetline starts it: the line's bytes are at its start, and *size
// is the block's size; the reader goes on in a new block. Null when the line
// does not start the block or there is no memory for a new one.
char* ffadopt(size_t* size);
// A hint about the open file's end, looked at without moving the reading:
// false when its last line surely does not end in a CR (a regular file whose
// last byte is neither a CR nor a newline after one, or that is empty); true
// when it may (a FIFO or device, a text read through the cipher).
bool fflast_cr();
// A hash of a stream of bytes, the same however the stream is cut: started
// empty, added to piece by piece, read at any point.
void stream_hash_start(StreamHash* h);
void stream_hash_add(StreamHash* h, const char* p, size_t n);
uint64_t stream_hash_end(const StreamHash* h);
// Makes a write past the file size limit, or into a pipe nobody reads, fail
// with an error (EFBIG, EPIPE) instead of killing the editor with its text.
// A caught signal returns to its default in programs the editor starts.
void fio_catch_write_signals();
// True when an in-place save of `fname` that was cut short left a whole
// copy of the old text beside it; the copy's name into `copy`.
bool fio_unfinished(const char* fname, char* copy, size_t size);
// file exists: 1 when the file can be opened for reading, else 0.
int fexist(const char* fname);
