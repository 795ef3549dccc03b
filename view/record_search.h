#pragma once

#include <QString>

#include <chrono>

namespace quenby {

class Document;
class RowOrder;

// Looks for the next record of a document with a cell whose text contains a given text, ignoring
// case, on the texts as the grid shows them: from a given record on, wrapping from the last
// record to the first, each record looked at once. Works a slice at a time, so that a caller on
// the event loop stays responsive over millions of records. The document must outlive it.
class RecordSearch {
public:
    enum class Result { Searching, Found, NotFound };

    // first: the record looked at first; one past the last record means the first record. An
    // empty text is found nowhere. With order, the search goes through the rows of the grid
    // (sorted, filtered) instead and first is a row of it; order must outlive the search.
    RecordSearch(const Document& document, QString text, int first, const RowOrder* order = nullptr);

    // Looks on until a match, the end of the search or the deadline, whichever comes first, and
    // tells which. After Found or NotFound it keeps answering the same.
    Result Continue(std::chrono::steady_clock::time_point deadline);
    // The index in the shown list of the record found; -1 before one is.
    int FoundRecord() const { return found_; }
    // The record found lies before the one the search began at: it went round past the end.
    bool Wrapped() const { return wrapped_; }
    // Share of the records looked at, from 0 to 1.
    double Progress() const;

private:
    bool Matches(int record) const;

    const Document& document_;
    QString text_;
    int count_ = 0;   // records to look through
    int columns_ = 0;
    int next_ = 0;    // the record looked at next
    int looked_ = 0;  // records looked at so far
    int found_ = -1;
    int start_ = 0;   // the row looked at first
    bool wrapped_ = false;
    const RowOrder* order_ = nullptr;
};

} // namespace quenby
