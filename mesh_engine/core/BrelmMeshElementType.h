#pragma once
// Element kinds and the quality measures an element can be scored with.

enum BrelmMeshElementType : int {
    TRIANGLE = 0,
    QUADRILATERAL = 1,
    TETRAHEDRON = 2,
    HEXAHEDRON = 3,
    PRISM = 4,
    PYRAMID = 5
};

// What each value computes per element kind is told in BrelmMeshUtils' quality functions.
enum BrelmMeshQualityMetric : int {
    ASPECT_RATIO = 0,
    SKEWNESS = 1,
    JACOBIAN = 2,
    MIN_ANGLE = 3,
    MAX_ANGLE = 4,
    EDGE_RATIO = 5,
    WARPAGE = 6,
    ORTHOGONALITY = 7
};
