/*
 * Keeps a row's logical width apart from the cells it stores, so writes fill in blanks only as far
 * as needed and reads treat the rest as blank.
 */
#include "model/RawRow.h"

#include <algorithm>

namespace kestrine {

std::string& RawRow::operator[](size_t col)
{
    if (col >= m_cells.size()) {
        m_cells.resize(col + 1);
        // A row of width 10 with 3 stored cells, written at column 5, then stores 6 and keeps its
        // width of 10.
        m_width = std::max(m_width, col + 1);
    }
    return m_cells[col];
}

void RawRow::resize(size_t width)
{
    if (width < m_cells.size()) {
        m_cells.resize(width);
    }
    m_width = width;
}

void RawRow::push_back(std::string cell)
{
    // The blank tail is stored first; otherwise the new cell would land right after the last
    // stored one instead of at index m_width.
    m_cells.resize(m_width);
    m_cells.push_back(std::move(cell));
    ++m_width;
}

std::vector<std::string> RawRow::cells() const
{
    std::vector<std::string> out = m_cells;
    out.resize(m_width);
    return out;
}

std::string RawRow::joined(std::string_view separator) const
{
    std::string out;
    for (size_t c = 0; c < m_width; ++c) {
        if (c > 0) {
            out += separator;
        }
        out += (*this)[c];
    }
    return out;
}

bool RawRow::operator==(const RawRow& other) const
{
    if (m_width != other.m_width) {
        return false;
    }
    for (size_t c = 0; c < m_width; ++c) {
        if ((*this)[c] != other[c]) {
            return false;
        }
    }
    return true;
}

} // namespace kestrine
