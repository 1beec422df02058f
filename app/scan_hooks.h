// What tests change in how a scan runs, kept out of the scan state: the number of
// threads, the allocator of the records and a watcher of the directories read. Only
// tests set these; a scan reads them when it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// std::realloc, the allocator a scan uses unless a test swaps it.
void* scan_default_realloc(void* p, std::size_t n);

struct ScanHooks {
  // Threads a scan uses, the calling one included; 0: chosen for the machine (the MFT
  // scan then reads TARNSCAN_WORKERS first).
  std::int32_t workers = 0;
  // Allocator of the record array and the path copies (realloc semantics; released
  // with std::free). Called under a lock, one call at a time.
  void* (*realloc_fn)(void*, std::size_t) = scan_default_realloc;
  // Called for every directory the walk reads, with the path it is read under and its
  // identity (device and inode, or volume serial and file index), from the worker
  // threads at once.
  std::function<void(const std::string& path, std::uint64_t volume, std::uint64_t index)>
      on_dir_read;
};

ScanHooks& scan_hooks();
