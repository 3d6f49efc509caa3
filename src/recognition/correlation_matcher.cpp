// Shared-spectrum normalised correlation: the region is transformed and integrated once per call and
// every template's spectrum and statistics once per process, so a template costs one product, one
// partial inverse transform and the normalisation of its valid positions. The normalisation follows
// cv::matchTemplate's own rules, so the scores agree with it to float rounding.
#include "recognition/correlation_matcher.hpp"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace gemsight::recognition {

namespace {

// Row spectra are kept as separate real and imaginary planes so the products vectorise; each row is
// padded with zeros to whole SIMD lanes.
int row_stride(int dft_width) {
    return static_cast<int>(cv::alignSize(dft_width / 2 + 1, 8));
}

// Splits each row's packed (CCS) spectrum into the real plane (top half of `planes`) and the
// imaginary plane (bottom half), negating the imaginary part when `conjugate`.
void unpack_rows(const cv::Mat& packed, cv::Mat& planes, bool conjugate) {
    const int rows = packed.rows;
    const int width = packed.cols;
    planes = cv::Mat::zeros(2 * rows, row_stride(width), CV_32F);
    const float sign = conjugate ? -1.0F : 1.0F;
    for (int row = 0; row < rows; ++row) {
        const float* in = packed.ptr<float>(row);
        float* re = planes.ptr<float>(row);
        float* im = planes.ptr<float>(rows + row);
        re[0] = in[0];
        for (int bin = 1; 2 * bin < width; ++bin) {
            re[bin] = in[2 * bin - 1];
            im[bin] = sign * in[2 * bin];
        }
        if (width % 2 == 0) {
            re[width / 2] = in[width - 1];
        }
    }
}

} // namespace

PreparedTemplate::PreparedTemplate(cv::Mat image) : image_(std::move(image)) {
    if (!is_grey8() || image_.empty()) {
        return;
    }
    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(image_, mean, deviation);
    mean_ = mean[0];
    const double variance = deviation[0] * deviation[0];
    flat_ = variance < DBL_EPSILON;
    const double inverse_area = 1.0 / (static_cast<double>(image_.rows) * image_.cols);
    norm_ = std::sqrt(variance) / std::sqrt(inverse_area);
}

const cv::Mat& PreparedTemplate::cached(cv::Size key, const std::function<cv::Mat()>& make) const {
    std::lock_guard lock(mutex_);
    for (const auto& [size, spectrum] : spectra_) {
        if (size == key) {
            return *spectrum;
        }
    }
    return *spectra_.emplace_back(key, std::make_unique<const cv::Mat>(make())).second;
}

const cv::Mat& PreparedTemplate::spectrum(cv::Size dft_size) const {
    return cached(dft_size, [&] {
        cv::Mat padded = cv::Mat::zeros(dft_size, CV_32F);
        image_.convertTo(padded(cv::Rect(0, 0, image_.cols, image_.rows)), CV_32F);
        cv::Mat spectrum;
        cv::dft(padded, spectrum, 0, image_.rows);
        return spectrum;
    });
}

const cv::Mat& PreparedTemplate::row_spectra(int dft_width) const {
    return cached(cv::Size(dft_width, 0), [&] {
        cv::Mat padded = cv::Mat::zeros(image_.rows, dft_width, CV_32F);
        image_.convertTo(padded(cv::Rect(0, 0, image_.cols, image_.rows)), CV_32F);
        cv::Mat packed;
        cv::dft(padded, packed, cv::DFT_ROWS);
        cv::Mat planes;
        unpack_rows(packed, planes, true);
        return planes;
    });
}

PreparedRegion::PreparedRegion(const cv::Mat& grey) {
    if (grey.type() != CV_8UC1) {
        throw std::invalid_argument("PreparedRegion needs an 8-bit single-channel image");
    }
    grey.copyTo(grey_);
}

void PreparedRegion::prepare() {
    // Circular correlation at this size never wraps into a valid position: every valid position plus
    // the template's extent stays inside the region.
    dft_size_ = cv::Size(cv::getOptimalDFTSize(grey_.cols), cv::getOptimalDFTSize(grey_.rows));
    cv::Mat padded = cv::Mat::zeros(dft_size_, CV_32F);
    grey_.convertTo(padded(cv::Rect(0, 0, grey_.cols, grey_.rows)), CV_32F);
    cv::dft(padded, spectrum_, 0, grey_.rows);
    prepared_ = true;
}

void PreparedRegion::prepare_rows() {
    dft_width_ = cv::getOptimalDFTSize(grey_.cols);
    cv::Mat padded = cv::Mat::zeros(grey_.rows, dft_width_, CV_32F);
    grey_.convertTo(padded(cv::Rect(0, 0, grey_.cols, grey_.rows)), CV_32F);
    cv::Mat packed;
    cv::dft(padded, packed, cv::DFT_ROWS);
    unpack_rows(packed, row_spectra_, false);
    rows_prepared_ = true;
}

void PreparedRegion::correlate_2d(const PreparedTemplate& templ, int result_rows) {
    if (!prepared_) {
        prepare();
    }
    cv::mulSpectrums(spectrum_, templ.spectrum(dft_size_), product_, 0, true);
    // Only the first result_rows rows of the inverse are ever read.
    cv::dft(product_, correlation_, cv::DFT_INVERSE | cv::DFT_SCALE, result_rows);
}

// Correlating row by row: the result row at offset y is the sum over template rows r of the 1-D
// correlations of region row y + r with template row r, summed in the frequency domain so that each
// result row costs one short inverse transform. Cheaper than the 2-D route when the template is
// nearly as tall as the region, as the stat names are.
void PreparedRegion::correlate_by_rows(const PreparedTemplate& templ, int result_rows) {
    if (!rows_prepared_) {
        prepare_rows();
    }
    const cv::Mat& templ_planes = templ.row_spectra(dft_width_);
    const int stride = row_stride(dft_width_);
    const int templ_rows = templ.image().rows;
    const int region_rows = grey_.rows;
    cv::Mat& sums = row_sums_;
    sums.create(2 * result_rows, stride, CV_32F);
    const auto region_step = static_cast<std::ptrdiff_t>(row_spectra_.step1());
    const auto templ_step = static_cast<std::ptrdiff_t>(templ_planes.step1());
    for (int y = 0; y < result_rows; ++y) {
        // Each block of frequencies is summed over all template rows in registers, stored once.
        const float* region_re = row_spectra_.ptr<float>(y);
        const float* region_im = row_spectra_.ptr<float>(region_rows + y);
        const float* templ_re = templ_planes.ptr<float>(0);
        const float* templ_im = templ_planes.ptr<float>(templ_rows);
        float* sum_re = sums.ptr<float>(y);
        float* sum_im = sums.ptr<float>(result_rows + y);
        int bin = 0;
#if CV_SIMD128
        for (; bin + 4 <= stride; bin += 4) {
            cv::v_float32x4 acc_re = cv::v_setzero_f32();
            cv::v_float32x4 acc_im = cv::v_setzero_f32();
            for (int r = 0; r < templ_rows; ++r) {
                const cv::v_float32x4 a_re = cv::v_load(region_re + r * region_step + bin);
                const cv::v_float32x4 a_im = cv::v_load(region_im + r * region_step + bin);
                const cv::v_float32x4 t_re = cv::v_load(templ_re + r * templ_step + bin);
                const cv::v_float32x4 t_im = cv::v_load(templ_im + r * templ_step + bin);
                acc_re += a_re * t_re - a_im * t_im;
                acc_im += a_re * t_im + a_im * t_re;
            }
            cv::v_store(sum_re + bin, acc_re);
            cv::v_store(sum_im + bin, acc_im);
        }
#endif
        for (; bin < stride; ++bin) {
            float acc_re = 0.0F;
            float acc_im = 0.0F;
            for (int r = 0; r < templ_rows; ++r) {
                const float a_re = region_re[r * region_step + bin];
                const float a_im = region_im[r * region_step + bin];
                const float t_re = templ_re[r * templ_step + bin];
                const float t_im = templ_im[r * templ_step + bin];
                acc_re += a_re * t_re - a_im * t_im;
                acc_im += a_re * t_im + a_im * t_re;
            }
            sum_re[bin] = acc_re;
            sum_im[bin] = acc_im;
        }
    }
    // Back to packed rows for the inverse transform.
    product_.create(result_rows, dft_width_, CV_32F);
    for (int y = 0; y < result_rows; ++y) {
        const float* re = sums.ptr<float>(y);
        const float* im = sums.ptr<float>(result_rows + y);
        float* out = product_.ptr<float>(y);
        out[0] = re[0];
        for (int bin = 1; 2 * bin < dft_width_; ++bin) {
            out[2 * bin - 1] = re[bin];
            out[2 * bin] = im[bin];
        }
        if (dft_width_ % 2 == 0) {
            out[dft_width_ - 1] = re[dft_width_ / 2];
        }
    }
    cv::dft(product_, correlation_, cv::DFT_ROWS | cv::DFT_INVERSE | cv::DFT_SCALE);
}

MatchPeak PreparedRegion::best_match(const PreparedTemplate& templ) {
    const cv::Mat& image = templ.image();
    if (image.rows > grey_.rows || image.cols > grey_.cols || image.empty()) {
        throw std::invalid_argument("PreparedRegion::best_score: the template does not fit the region");
    }
    if (!templ.is_grey8()) {
        return best_match_plain(grey_, image);
    }
    if (templ.flat_) {
        return {1.0, {0, 0}};
    }
    const int result_rows = grey_.rows - image.rows + 1;
    const int result_cols = grey_.cols - image.cols + 1;
    // Row by row costs about result_rows * template rows products per frequency; the 2-D route about
    // a transform's height of them plus its column transforms.
    if (result_rows * image.rows <= 8 * cv::getOptimalDFTSize(grey_.rows)) {
        correlate_by_rows(templ, result_rows);
    } else {
        correlate_2d(templ, result_rows);
    }
    if (sum_.empty()) {
        cv::integral(grey_, sum_, sqsum_, CV_64F, CV_64F);
    }

    const double inverse_area = 1.0 / (static_cast<double>(image.rows) * image.cols);
    const double mean = templ.mean_;
    const double norm = templ.norm_;
    float best = -std::numeric_limits<float>::max();
    cv::Point best_at;
    for (int row = 0; row < result_rows; ++row) {
        const float* correlation = correlation_.ptr<float>(row);
        const double* sum_top = sum_.ptr<double>(row);
        const double* sum_bottom = sum_.ptr<double>(row + image.rows);
        const double* sq_top = sqsum_.ptr<double>(row);
        const double* sq_bottom = sqsum_.ptr<double>(row + image.rows);
        for (int col = 0; col < result_cols; ++col) {
            const int right = col + image.cols;
            const double window_sum = sum_top[col] - sum_top[right] - sum_bottom[col] + sum_bottom[right];
            const double window_mean2 = window_sum * window_sum * inverse_area;
            double numerator = static_cast<double>(correlation[col]) - window_sum * mean;
            const double window_sum2 = sq_top[col] - sq_top[right] - sq_bottom[col] + sq_bottom[right];
            const double diff2 = std::max(window_sum2 - window_mean2, 0.0);
            // A (nearly) flat window has no defined correlation; rounding must not invent one.
            const double denominator =
                diff2 <= std::min(0.5, 10 * FLT_EPSILON * window_sum2) ? 0.0 : std::sqrt(diff2) * norm;
            if (std::fabs(numerator) < denominator) {
                numerator /= denominator;
            } else if (std::fabs(numerator) < denominator * 1.125) {
                numerator = numerator > 0 ? 1.0 : -1.0;
            } else {
                numerator = 0.0;
            }
            const auto score = static_cast<float>(numerator);
            if (score > best) {
                best = score;
                best_at = {col, row};
            }
        }
    }
    return {best, best_at};
}

double best_score_plain(const cv::Mat& region, const cv::Mat& templ) {
    return best_match_plain(region, templ).score;
}

MatchPeak best_match_plain(const cv::Mat& region, const cv::Mat& templ) {
    cv::Mat result;
    cv::matchTemplate(region, templ, result, cv::TM_CCOEFF_NORMED);
    MatchPeak peak;
    cv::minMaxLoc(result, nullptr, &peak.score, nullptr, &peak.location);
    return peak;
}

} // namespace gemsight::recognition
