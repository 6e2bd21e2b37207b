"""The flexible multiband periodogram of VanderPlas & Ivezic (2015) as astropy's
LombScargleMultiband(t, y, bands, dy, nterms_base, nterms_band).power(f, method='flexible')
states it, in numpy: per frequency the weighted design matrix of a shared constant and K0
harmonics and, for each band, its constant and K1 harmonics; the normal equations regularised
on the band columns by reg_band times their trace (astropy's default 1e-6, which makes the
dependent columns solvable); power (chi2_0 - chi2) / chi2_0 with the values centred on each
band's weighted mean. Vectorised over blocks of frequencies, for the benchmark that needs a
peer where astropy has no multiband periodogram (Debian's 5.2)."""
import numpy as np


def flexible_power(t, y, bands, dy, frequencies, nterms_base, nterms_band, reg_band=1e-6, block=64):
    t = np.asarray(t, dtype=float)
    y = np.asarray(y, dtype=float)
    dy = np.ones_like(t) if dy is None else np.asarray(dy, dtype=float)
    labels = np.unique(bands)
    masks = [np.asarray(bands) == label for label in labels]
    w = 1 / dy**2
    centred = y.copy()
    for mask in masks:
        centred[mask] -= np.average(y[mask], weights=w[mask])
    yw = centred / dy
    chi2_0 = yw @ yw
    base = 1 + 2 * nterms_base
    each = 1 + 2 * nterms_band
    columns = base + labels.size * each
    regularised = np.zeros(columns, dtype=bool)
    regularised[base:] = True
    power = np.empty(len(frequencies))
    for start in range(0, len(frequencies), block):
        f = np.asarray(frequencies[start:start + block])
        phase = 2 * np.pi * f[:, None] * t[None, :]  # (block, points)
        design = np.zeros((f.size, t.size, columns))
        design[:, :, 0] = 1
        for k in range(1, nterms_base + 1):
            design[:, :, 2 * k - 1] = np.sin(k * phase)
            design[:, :, 2 * k] = np.cos(k * phase)
        for b, mask in enumerate(masks):
            first = base + b * each
            design[:, mask, first] = 1
            for k in range(1, nterms_band + 1):
                design[:, mask, first + 2 * k - 1] = np.sin(k * phase[:, mask])
                design[:, mask, first + 2 * k] = np.cos(k * phase[:, mask])
        design /= dy[None, :, None]
        normal = np.einsum("fpi,fpj->fij", design, design)
        trace = np.trace(normal, axis1=1, axis2=2)
        diagonal = np.arange(columns)[regularised]
        normal[:, diagonal, diagonal] += reg_band * trace[:, None]
        rhs = np.einsum("fpi,p->fi", design, yw)
        theta = np.linalg.solve(normal, rhs[:, :, None])[:, :, 0]
        model = np.einsum("fpi,fi->fp", design, theta)
        residual = yw[None, :] - model
        power[start:start + f.size] = (chi2_0 - np.einsum("fp,fp->f", residual, residual)) / chi2_0
    return power
