# fish completion for projections(1): its options, and the values that they
# take. Keep in step with --help: the test install_completions holds every
# long option and every view of --help against this file.

complete -c projections -f
complete -c projections -l view -x -a 'isometric cavalier cabinet central dimetric 1 2 3 4 5' -d 'The pictorial view, no menu'
complete -c projections -l oblique -x -d 'The oblique view, ANGLE,RATIO'
complete -c projections -l construction -d 'The central view with its construction'
complete -c projections -l centre -x -d 'The centre of the central projection, X,Y,Z'
complete -c projections -l center -x -d 'The centre of the central projection, X,Y,Z'
complete -c projections -s o -l output -r -F -d 'Write the picture to a file'
complete -c projections -l format -x -a 'png svg pdf' -d 'The format of the file'
complete -c projections -l size -x -d 'The picture\'s size in pixels, WxH'
complete -c projections -l invert -d 'Dark lines on a light ground'
complete -c projections -l zoom -x -a '1 2 3 4 5 6 7 8' -d 'A file so many times larger'
complete -c projections -l scale -x -d 'An SVG or PDF at a scale on paper, 1:N or N:1'
complete -c projections -l transparent -d 'A file without its ground'
complete -c projections -l display -x -a 'window x11 sdl terminal' -d 'Where to show the picture'
complete -c projections -l explore -d 'Keys change the picture'
complete -c projections -l hidden -x -a 'show dashed hide' -d 'The edges that the solid hides'
complete -c projections -l solid -r -F -a 'block cube pyramid truncated-pyramid tetrahedron triangular-prism house hexagonal-prism steps' -d 'Another solid: a file or a bundled solid'
complete -c projections -l list-solids -d 'List the bundled solids and exit'
complete -c projections -l up -x -a 'y z' -d 'The axis of the file that points up'
complete -c projections -s h -l help -d 'Show the help and exit'
complete -c projections -s V -l version -d 'Show the version and exit'
