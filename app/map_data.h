// The age map's data: per directory, its own files by age bucket (collected by the walk
// through a sink, app/walk.cc), then the tree of directories with everything under each
// one rolled up. Memory grows with the number of directories, never with files.
// Start at map_tree_build.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/scan.h"

// What the files directly in one directory add up to.
struct MapCounts {
  std::int64_t files[kBucketCount] = {};
  std::int64_t bytes[kBucketCount] = {};
  std::int32_t newest_days = -1;  // age of its newest file; -1 without files
};

// Counts one file of `size` bytes, `age` days old (never below 0), in `bucket`.
void map_counts_add(MapCounts& c, int bucket, std::int32_t age, std::int64_t size);

// Where a walk leaves every directory it reads (WalkParams::map_sink); the workers add to
// it at once.
struct MapSink {
  struct Dir {
    std::string path;  // the path the walk read it under
    MapCounts own;
  };
  std::mutex mu;
  std::vector<Dir> dirs;
};

// Adds the directory read under `path` with the counts of its own files, then clears
// `own` for the next directory. Called by the walk's workers.
void map_sink_add(MapSink& sink, const std::string& path, MapCounts& own);

// One directory of the tree.
struct MapDir {
  std::int32_t parent = -1;               // -1 for the top
  std::int32_t first_child = -1;          // children: most bytes first, then by name
  std::int32_t next_sibling = -1;         // -1 for the last child
  std::string name;                       // the last part of its path; the top's whole path
  MapCounts own;                          // its own files
  std::int64_t bytes[kBucketCount] = {};  // everything under it, its own files included
  std::int64_t files = 0;
  std::int32_t newest_days = -1;  // age of the newest file under it; -1 without files
};

// The directories of one scan, the top first; a parent comes before its children.
struct MapTree {
  std::vector<MapDir> dirs;
};

// Builds the tree of the directories in `sink` (which it empties) under `top`, the path
// the walk was given. A directory's parent is the one read under its path less the last
// "/" part; one whose parent was not read is left out with what is under it. Empty when
// the top was not read.
MapTree map_tree_build(MapSink& sink, const std::string& top);

// The path of `dir`: the top's path and the names down to it, joined by "/".
std::string map_dir_path(const MapTree& tree, std::int32_t dir);

// The sum of six bucket byte counts, held at the limits of 64 bits.
std::int64_t map_bytes_total(const std::int64_t bytes[kBucketCount]);

// The bucket of the median byte: the newest bucket with at most half of the bytes in
// older buckets. -1 when there are no bytes.
int map_median_bucket(const std::int64_t bytes[kBucketCount]);

// The share (0..1) of the bytes in files at least a year old; 0 without bytes.
double map_share_over_year(const std::int64_t bytes[kBucketCount]);
