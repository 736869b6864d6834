// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

/// The print settings of the program: the scale of the framed plot, the
/// paper of the current print and the printer's orientation. One value lives
/// as long as the program's windows (ProgramWindows owns it); the plan view's
/// print frame and both printouts read and change it.
struct PrintSettings
{
    /// Scale factor S: the framed plot prints at 1:(1000 × S). 0 until the first set-up makes it 1.
    int scale = 0;
    /// Paper size of the current print in millimetres: 210 × 297 upright, 297 × 210 turned.
    int paperWidthMM = 210;
    int paperHeightMM = 297;
    /// The printer's orientation (landscape when true), one setting for the whole program.
    bool landscape = false;
};
