# tensor
MeshVersionFormatted
2
Dimension2
SolAtVertices
2
1 3
1 0 1
2 0.5 2 # c
End
