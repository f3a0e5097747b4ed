// Filter-expression text of the record set: parser, syntax tree and the
// compiled test that a view runs over its rows, plus the cell test that
// locate shares with it.
#pragma once

#include "core/records/recorddata.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge, Like };

struct FilterLiteral {
    enum class Type { Text, Number, Date };
    Type type = Type::Text;
    QString text; // the literal as written, quotes and # marks removed
};

struct FilterNode {
    enum class Kind { And, Or, Compare };
    Kind kind = Kind::Compare;
    std::unique_ptr<FilterNode> left, right; // And, Or
    QString field;                           // Compare
    CompareOp op = CompareOp::Eq;
    FilterLiteral literal;

    // Canonical text: every comparison "[field] op literal", every AND/OR in brackets.
    QString toString() const;
};

// Parses filter-expression text; nullptr for empty or blank text. Throws
// RecordSetError naming the position and what was expected.
std::unique_ptr<FilterNode> parseFilterText(const QString& text);

// A set of physical rows, one bit each (row r: bit r % 64 of word r / 64).
using RowBits = std::vector<std::uint64_t>;

// One comparison of a field's cells with a value converted to the field's kind.
class CellTest {
public:
    // Throws RecordSetError when the value cannot be converted to the field's kind.
    CellTest(const RecordData& data, int field, CompareOp op, const QVariant& value, bool caseInsensitive,
             bool partialKey = false);
    bool matches(const RecordData& data, std::uint32_t row) const;
    // Sets in `passed` the bits of the candidate rows whose cells pass.
    void select(const RecordData& data, const RowBits& candidates, RowBits& passed) const;
    // Whether no cell of the field can pass as the rows stand (a search for
    // more text than the longest the field ever held).
    bool passesNone(const RecordData& data) const;
    // Whether every cell this test passes also passes `wider` (the same
    // comparison, or a search for a text inside which the wider one's lies).
    bool narrows(const CellTest& wider) const;

private:
    bool likeMatches(std::string_view cell) const;
    // select() for a search for one text anywhere in a cell, over the column's bytes at once.
    void selectInBlocks(const RecordData::Column& c, const RowBits& candidates, RowBits& passed) const;
    // Whether each part of a search occurs somewhere in the column's bytes
    // (a cell holds a part only if they do).
    bool occursInBlocks(const RecordData::Column& c) const;
    bool textEquals(std::string_view cell) const;
    int compareCell(const RecordData& data, std::uint32_t row) const;

    int field_;
    CompareOp op_;
    RecordData::Storage storage_;
    bool valueNull_ = false;
    bool caseInsensitive_;
    bool partial_;
    bool textCell_ = false; // the cells are compared as text (text kinds, or LIKE on any kind)
    std::int64_t i64_ = 0;
    double f64_ = 0;
    bool useDouble_ = false; // integer cells against a fractional value
    std::string bytes_;      // text or blob value as UTF-8
    std::string folded_;     // text value case-folded
    // LIKE: the pattern cut at its wildcards, case-folded; anchored at the start/end.
    std::vector<std::string> parts_;
    bool anchorStart_ = true, anchorEnd_ = true;
    // The pattern holds no character that letter case can reach (digits,
    // punctuation, Chinese): it matches the cells' own bytes, unfolded, and
    // needs at least likeBytes_ of them.
    bool rawLike_ = false;
    std::size_t likeBytes_ = 0;
};

// A parsed filter bound to the fields of a record set.
class FilterProgram {
public:
    // Throws RecordSetError (bad text, unknown field, literal that does not fit).
    static std::shared_ptr<const FilterProgram> compile(const QString& text, const RecordData& data);
    bool matches(const RecordData& data, std::uint32_t row) const;
    // Appends the rows that pass (not deleted ones), in row order.
    void select(const RecordData& data, RowList& rows) const;
    // Appends the rows of `among` (live rows) that pass, in its order; with
    // `among` and `rows` the same list, keeps in it only the rows that pass.
    void select(const RecordData& data, const RowList* among, RowList& rows) const;
    // Whether every row this filter passes also passes `wider`: the same
    // filter with texts searched for that hold the wider one's.
    bool narrows(const FilterProgram& wider) const;
    // The fields the filter compares.
    const std::vector<int>& fields() const { return fields_; }

    struct Node {
        FilterNode::Kind kind;
        int left = -1, right = -1; // indices into nodes_
        int test = -1;             // index into tests_
    };

private:
    int build(const FilterNode& n, const RecordData& data, const QString& text);
    static bool eval(const std::vector<Node>& nodes, const std::vector<CellTest>& tests, int node,
                     const RecordData& data, std::uint32_t row);
    // The node without the comparisons no row can pass, into `out`; -1 when it passes no row.
    int pruned(int node, const RecordData& data, std::vector<Node>& out) const;
    // The candidates that pass the node, one comparison at a time over all of them.
    RowBits passing(const std::vector<Node>& nodes, int node, const RecordData& data,
                    const RowBits& candidates) const;

    std::vector<Node> nodes_;
    std::vector<CellTest> tests_;
    std::vector<int> fields_;
    int root_ = -1;
};

} // namespace qv
