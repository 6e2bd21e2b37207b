#pragma once

// FITS files written through cfitsio itself, for the tests, benchmarks and fuzzers of the
// FITS reading: any binary table, and one in the layout of a TESS light curve.

#include <cstdint>
#include <fitsio.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeltrovan::testing {

// A column of a binary table: its TFORM ("D", "E", "J", "3D", "8A") and its values, numbers or
// (for "A" forms) texts, one a row (a vector column repeats each number).
struct TFitsColumn {
    std::string Name;
    std::string Form;
    std::vector<double> Numbers;
    std::vector<std::string> Texts;
};

struct TFitsHdu {
    std::string ExtName;
    // A table of these columns; none: a small image.
    std::vector<TFitsColumn> Columns;
    std::size_t Rows = 0;
};

inline void CheckFits(int status) {
    if (status != 0) {
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status, text);
        throw std::runtime_error(std::string("cfitsio: ") + text);
    }
}

// Writes path anew: an empty primary HDU, then the HDUs in order.
inline void WriteFits(const std::string& path, const std::vector<TFitsHdu>& hdus) {
    fitsfile* file = nullptr;
    int status = 0;
    CheckFits(fits_create_file(&file, ("!" + path).c_str(), &status));
    fits_create_img(file, BYTE_IMG, 0, nullptr, &status);
    for (const TFitsHdu& hdu : hdus) {
        if (hdu.Columns.empty()) {
            long axes[2] = {3, 3};
            const std::vector<std::int32_t> pixels(9, 1);
            fits_create_img(file, LONG_IMG, 2, axes, &status);
            fits_write_img(file, TINT, 1, 9, const_cast<std::int32_t*>(pixels.data()), &status);
            fits_update_key(file, TSTRING, "EXTNAME", const_cast<char*>(hdu.ExtName.c_str()), nullptr,
                            &status);
            continue;
        }
        std::vector<char*> names;
        std::vector<char*> forms;
        for (const TFitsColumn& column : hdu.Columns) {
            names.push_back(const_cast<char*>(column.Name.c_str()));
            forms.push_back(const_cast<char*>(column.Form.c_str()));
        }
        fits_create_tbl(file, BINARY_TBL, static_cast<LONGLONG>(hdu.Rows), static_cast<int>(names.size()),
                        names.data(), forms.data(), nullptr, hdu.ExtName.c_str(), &status);
        for (std::size_t c = 0; c < hdu.Columns.size(); ++c) {
            const TFitsColumn& column = hdu.Columns[c];
            const int number = static_cast<int>(c + 1);
            if (!column.Texts.empty()) {
                std::vector<char*> texts;
                for (const std::string& text : column.Texts) {
                    texts.push_back(const_cast<char*>(text.c_str()));
                }
                fits_write_col(file, TSTRING, number, 1, 1, static_cast<LONGLONG>(texts.size()), texts.data(),
                               &status);
            } else if (!column.Numbers.empty()) {
                fits_write_col(file, TDOUBLE, number, 1, 1, static_cast<LONGLONG>(column.Numbers.size()),
                               const_cast<double*>(column.Numbers.data()), &status);
            }
        }
    }
    fits_close_file(file, &status);
    CheckFits(status);
}

// The rows of a light curve.
struct TLightCurve {
    std::vector<double> Time;
    std::vector<double> Flux;
    std::vector<double> FluxError;
    std::vector<double> Quality;
};

// A table in a TESS light curve's layout (EXTNAME LIGHTCURVE, its columns in their order,
// TIME in D, fluxes in E, QUALITY in J) with the curve as both SAP and PDCSAP flux, followed
// by an APERTURE image.
inline std::vector<TFitsHdu> TessLayout(const TLightCurve& curve) {
    const std::size_t rows = curve.Time.size();
    std::vector<double> cadence(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        cadence[i] = static_cast<double>(i + 1000);
    }
    const std::vector<double> zero(rows, 0.0);
    std::vector<TFitsColumn> columns = {
        {"TIME", "D", curve.Time, {}},
        {"TIMECORR", "E", zero, {}},
        {"CADENCENO", "J", cadence, {}},
        {"SAP_FLUX", "E", curve.Flux, {}},
        {"SAP_FLUX_ERR", "E", curve.FluxError, {}},
        {"SAP_BKG", "E", zero, {}},
        {"SAP_BKG_ERR", "E", zero, {}},
        {"PDCSAP_FLUX", "E", curve.Flux, {}},
        {"PDCSAP_FLUX_ERR", "E", curve.FluxError, {}},
        {"QUALITY", "J", curve.Quality, {}},
        {"MOM_CENTR1", "D", zero, {}},
        {"MOM_CENTR2", "D", zero, {}},
    };
    return {{"LIGHTCURVE", std::move(columns), rows}, {"APERTURE", {}, 0}};
}

} // namespace zeltrovan::testing
