#pragma once
// The 7 x 7 table of exchange rates between USD, GBP, CAD, EUR, AUD, JPY and CHF, and the
// account's base currency. rate[R][C] turns an amount in currency C into currency R, so a value
// in currency C times rate[base][C] is the value in the base currency.
//
// Threading: the file is read on the user-interface thread, the base currency is set on the
// dispatcher thread and the position lists read rates under their own locks from any thread, so
// every member takes the table's own lock. It is a leaf lock: nothing else is taken inside it.
#include <array>
#include <mutex>
#include <string>
#include <string_view>

class CExchangeRateMatrix {
public:
    static constexpr int kCurrencies = 7;

    // All 49 rates 1.0, base USD.
    CExchangeRateMatrix();
    virtual ~CExchangeRateMatrix() = default;
    CExchangeRateMatrix(const CExchangeRateMatrix&) = delete;
    CExchangeRateMatrix& operator=(const CExchangeRateMatrix&) = delete;

    // The index of a code (exact, case-sensitive, whole text), -1 when it is not one of the seven.
    static int IndexOf(std::string_view code);
    // The code of an index 0..6 ("" outside).
    static const char* CodeAt(int index);

    // The base becomes the code's row; a code outside the table makes USD the base.
    void SetBaseCurrency(std::string_view code);
    // rate[base][index of code]; a code outside the table reads the USD column.
    void GetRate(std::string_view code, double& rate) const;
    double GetRate(std::string_view code) const;

    int GetBaseIndex() const;
    // rate[row][column]; 0 for indexes outside 0..6.
    double GetRateAt(int row, int column) const;
    void SetRateAt(int row, int column, double rate);  // ignored outside 0..6
    using Table = std::array<std::array<double, kCurrencies>, kCurrencies>;
    Table GetTable() const;

    // Reads "Currency.csv": the header's fields 1..7 name the columns, each further line's
    // field 0 its row; every cell named by a known row and column code takes the line's number
    // (text that is not a finite number reads as 0). Unknown codes are skipped; cells the file
    // does not name, also those a short line has no field for, keep their value. False only when the file cannot be opened (nothing changes).
    bool LoadCurrencyCsv(const std::string& path);
    // The same reading of text already in memory (also what the file reader uses).
    void LoadCurrencyText(std::string_view text);

    // Rates back to 1.0 and base USD (a new run, or a test).
    void Reset();

private:
    mutable std::mutex lock_;
    Table rates_{};
    int base_ = 0;
};

extern CExchangeRateMatrix g_ExchangeRates;
