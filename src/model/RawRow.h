#pragma once
// One row of a raw table: its cell texts, where the blank cells after the
// last written one cost nothing. A damaged spreadsheet can declare millions
// of blank cells in a few kilobytes; as plain strings they would take 32
// bytes each before anything had looked at them.

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrine {

class RawRow {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        const_iterator() = default;
        const_iterator(const RawRow* row, size_t index)
            : m_row(row)
            , m_index(index)
        {
        }

        reference operator*() const { return (*m_row)[m_index]; }
        pointer operator->() const { return &(*m_row)[m_index]; }
        reference operator[](difference_type n) const { return (*m_row)[m_index + static_cast<size_t>(n)]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        const_iterator& operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --m_index;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_index += static_cast<size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_index -= static_cast<size_t>(n);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
        auto operator<=>(const const_iterator& other) const { return m_index <=> other.m_index; }

    private:
        const RawRow* m_row = nullptr;
        size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string;
    using size_type = size_t;

    RawRow() = default;
    RawRow(std::initializer_list<std::string> cells)
        : m_cells(cells)
        , m_width(m_cells.size())
    {
    }
    RawRow(std::vector<std::string> cells)
        : m_cells(std::move(cells))
        , m_width(m_cells.size())
    {
    }

    size_t size() const { return m_width; }
    /// The cells from this one on are blank.
    size_t storedSize() const { return m_cells.size(); }
    /// The cells up to storedSize(): a scan that passes over blank cells
    /// need look no further.
    std::span<const std::string> stored() const { return m_cells; }
    bool empty() const { return m_width == 0; }
    const std::string& operator[](size_t col) const { return col < m_cells.size() ? m_cells[col] : blank(); }
    /// The cell to write; blank cells up to it are laid out first.
    std::string& operator[](size_t col);
    const std::string& back() const { return (*this)[m_width - 1]; }
    std::string& back() { return (*this)[m_width - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_width}; }

    /// Growing adds blank cells without storing them.
    void resize(size_t width);
    void reserve(size_t width) { m_cells.reserve(width); }
    void push_back(std::string cell);
    template <typename... Args>
    std::string& emplace_back(Args&&... args)
    {
        push_back(std::string(std::forward<Args>(args)...));
        return m_cells.back();
    }
    /// The cells as plain strings, blanks included.
    std::vector<std::string> cells() const;
    /// The cells joined with `separator`, blanks included.
    std::string joined(std::string_view separator) const;

    bool operator==(const RawRow& other) const;
    friend bool operator==(const RawRow& row, const std::vector<std::string>& cells) { return row == RawRow(cells); }

private:
    static const std::string& blank() { return s_blank; }
    static inline const std::string s_blank;

    std::vector<std::string> m_cells; // the cells up to the last written one, at most m_width
    size_t m_width = 0;
};

} // namespace kestrine
