# Model drawing speed: a torus of about 200k triangles drawn into a
# 512 x 512 pelm widget, with kexDraw (smooth, immediate mode) and from a
# kexList display list, beside the same triangles sent by one
# glDrawElements call from vertex and normal arrays (the peer: what the
# GL itself does with this triangle count).  Also kexList's compile time.
# Mean of several frames after one warm-up frame; each frame is cleared,
# drawn, swapped and finished.  Needs a display (Xvfb with llvmpipe is
# the reference):
#   TCLLIBPATH=build xvfb-run -a tclsh bench/draw.tcl ?frames?
package require Tk
package require ruvexutil
package require ruvexgl
package require ruvexpelm

set frames [expr {[llength $argv] ? [lindex $argv 0] : 20}]
set around 400
set along 250

# The torus: around x along quads on a seamless grid, written as OBJ.
set file [file join [pwd] bench-draw-[pid].obj]
set f [open $file w]
set pi [expr {acos(-1)}]
for {set i 0} {$i < $around} {incr i} {
    set u [expr {2 * $pi * $i / $around}]
    for {set j 0} {$j < $along} {incr j} {
        set v [expr {2 * $pi * $j / $along}]
        set r [expr {0.7 + 0.3 * cos($v)}]
        puts $f [format "v %.6f %.6f %.6f" [expr {$r * cos($u)}] [expr {$r * sin($u)}] [expr {0.3 * sin($v)}]]
    }
}
for {set i 0} {$i < $around} {incr i} {
    set i2 [expr {($i + 1) % $around}]
    for {set j 0} {$j < $along} {incr j} {
        set j2 [expr {($j + 1) % $along}]
        puts $f "f [expr {$i * $along + $j + 1}] [expr {$i2 * $along + $j + 1}]\
            [expr {$i2 * $along + $j2 + 1}] [expr {$i * $along + $j2 + 1}]"
    }
}
close $f

set model [kexReadOBJ $file]
file delete $file
kexFacetNormals $model
kexVertexNormals $model 90.0
set triangles [KEXmodel_numtriangles_get $model]

# The peer's arrays: positions and normals per vertex, three indices per
# triangle, taken from the model itself.
set nv [KEXmodel_numvertices_get $model]
set positions [GLfloat_ind [KEXmodel_vertices_get $model] 3]
set normals [new_GLfloat [expr {3 * $nv}]]
set indices [new_GLuint [expr {3 * $triangles}]]
set corners [GLuint_convert [KEXmodel_triangles_get $model]]
set modelNormals [KEXmodel_normals_get $model]
for {set t 0} {$t < $triangles} {incr t} {
    for {set c 0} {$c < 3} {incr c} {
        set vi [GLuint_getitem $corners [expr {10 * $t + $c}]]
        set ni [GLuint_getitem $corners [expr {10 * $t + 3 + $c}]]
        GLuint_setitem $indices [expr {3 * $t + $c}] [expr {$vi - 1}]
        for {set k 0} {$k < 3} {incr k} {
            GLfloat_setitem $normals [expr {3 * ($vi - 1) + $k}] \
                [GLfloat_getitem $modelNormals [expr {3 * $ni + $k}]]
        }
    }
}

wm geometry . +0+0
pelm .w -width 512 -height 512 -double true -depth true
pack .w
update
.w makecurrent
glViewport 0 0 512 512
glMatrixMode $GL_PROJECTION
glLoadIdentity
glOrtho -1.2 1.2 -1.2 1.2 -2 2
glMatrixMode $GL_MODELVIEW
glLoadIdentity
glRotatef 30 1 0 0
glEnable $GL_DEPTH_TEST
glEnable $GL_LIGHTING
glEnable $GL_LIGHT0

# Mean milliseconds per frame of script (one warm-up frame first).
proc frameMs {script} {
    set run [list apply [list {} "
        glClear [expr {$::GL_COLOR_BUFFER_BIT | $::GL_DEPTH_BUFFER_BIT}]
        $script
        .w swapbuffers
        glFinish
    "]]
    {*}$run
    set start [clock microseconds]
    for {set i 0} {$i < $::frames} {incr i} {
        {*}$run
    }
    return [expr {([clock microseconds] - $start) / 1000.0 / $::frames}]
}

set drawMs [frameMs [list kexDraw $model $KEX_SMOOTH]]

set start [clock microseconds]
set list [kexList $model $KEX_SMOOTH]
glFinish
set compileMs [expr {([clock microseconds] - $start) / 1000.0}]
set listMs [frameMs [list glCallList $list]]

glEnableClientState $GL_VERTEX_ARRAY
glEnableClientState $GL_NORMAL_ARRAY
glVertexPointer 3 $GL_FLOAT 0 $positions
glNormalPointer $GL_FLOAT 0 $normals
set peerMs [frameMs [list glDrawElements $GL_TRIANGLES [expr {3 * $triangles}] $GL_UNSIGNED_INT $indices]]

puts "$triangles triangles, 512 x 512, mean of $frames frames; renderer: [glGetString $GL_RENDERER]"
puts [format "%-40s %10s %10s %10s" case ms/frame fps ratio]
foreach {name ms} [list "kexDraw smooth (immediate)" $drawMs \
        "kexList display list (glCallList)" $listMs \
        "peer: glDrawElements, vertex arrays" $peerMs] {
    puts [format "%-40s %10.2f %10.1f %10.2f" $name $ms [expr {1000.0 / $ms}] [expr {$ms / $peerMs}]]
}
puts [format "%-40s %10.2f" "kexList compile (ms, once)" $compileMs]

glDeleteLists $list 1
delete_GLfloat $normals
delete_GLuint $indices
kexDeleteModel $model
exit
