// The rows of a sync playlist kept in a vector, for the tests and the benchmark.
#pragma once

#include "online/SynchoraPlaylist.h"

#include <memory>
#include <vector>

// Keeps the rows in a vector that owns their entries, and logs RowChanged and ShowCount calls in
// the order they come, so that a test can compare them afterwards.
class VectorSynchoraRows : public ISynchoraRows {
public:
    int GetRowCount() const override { return int(rows.size()); }
    // The vector keeps ownership, so the pointer is good only until that row is deleted or
    // replaced.
    CSongListEntry* GetEntry(int row) const override { return rows[size_t(row)].get(); }
    void InsertRow(int row, std::unique_ptr<CSongListEntry> entry) override
    {
        rows.insert(rows.begin() + row, std::move(entry));
    }
    void DeleteRow(int row) override { rows.erase(rows.begin() + row); }
    void ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry) override { rows[size_t(row)] = std::move(entry); }
    void RowChanged(int row) override { changed.push_back(row); }
    void ShowCount(int kind) override { counts.push_back(kind); }

    std::vector<std::unique_ptr<CSongListEntry>> rows;
    std::vector<int> changed;
    std::vector<int> counts;
};
