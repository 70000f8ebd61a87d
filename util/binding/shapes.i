/*
 * shapes.i --
 *
 *	The primitive shapes.
 */

%{
#include "shapes.h"
%}

void ruvexCube(float cx, float cy, float cz, float size);
void ruvexSphere(float cx, float cy, float cz, float r, int p);
void ruvexHelix(float cx, float cy, float cz, float r, int twists);
