# Blanks and tabs at a line's end go; a CR before the line end stays, so
# Windows line ends are kept. No double-byte character holds either byte.
s/[ 	]*\(\r*\)$/\1/
