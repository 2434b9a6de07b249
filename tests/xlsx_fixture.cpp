// Writes an .xlsx with libxlsxwriter, as a program of its own that the import tests run to
// make their fixtures.
//   xlsx_fixture OUT.xlsx SHEET < rows
// One row per line, cells separated by tabs: "n:12.5" a number, "f:=10+2.5|12.5" a formula with
// its computed value, "d:2024-03-01" a date, anything else a text ("" an empty cell).
#include <xlsxwriter.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    lxw_workbook *book = workbook_new(argv[1]);
    lxw_worksheet *ws = workbook_add_worksheet(book, argv[2]);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    std::string line;
    lxw_row_t r = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream cells(line);
        std::string cell;
        lxw_col_t c = 0;
        while (std::getline(cells, cell, '\t')) {
            if (cell.rfind("n:", 0) == 0) {
                worksheet_write_number(ws, r, c, std::strtod(cell.c_str() + 2, nullptr), nullptr);
            } else if (cell.rfind("f:", 0) == 0) {
                const auto bar = cell.find('|');
                worksheet_write_formula_num(ws, r, c, cell.substr(2, bar - 2).c_str(), nullptr,
                                            std::strtod(cell.c_str() + bar + 1, nullptr));
            } else if (cell.rfind("d:", 0) == 0) {
                lxw_datetime d{std::atoi(cell.c_str() + 2),
                               std::atoi(cell.c_str() + 7),
                               std::atoi(cell.c_str() + 10),
                               0,
                               0,
                               0};
                worksheet_write_datetime(ws, r, c, &d, dateFormat);
            } else if (!cell.empty()) {
                worksheet_write_string(ws, r, c, cell.c_str(), nullptr);
            }
            ++c;
        }
        ++r;
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
